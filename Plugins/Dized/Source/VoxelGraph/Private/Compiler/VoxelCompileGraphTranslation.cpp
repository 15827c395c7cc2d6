#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelCallFunctionNodes.h"

namespace
{
// Reports an error; the translation stops on the ones its caller returns false after.
template <typename... ArgTypes>
void ReportError(const TCHAR* Format, const ArgTypes&... Args)
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, Args...);
}

FString ToText(const FName Name)
{
	return Name.ToString();
}

class FVoxelGraphTranslator
{
public:
	FVoxelCompileGraph& Graph;
	const FVoxelSerializedGraph& SerializedGraph;
	struct FTranslatedNode
	{
		FVoxelCompileNode* Node = nullptr;
		const FVoxelSerializedNode* SerializedNode = nullptr;
		// Every stored pin is stored under its own name: a reference then finds its pin among
		// the compile node's pins without reading the stored pins again.
		bool bPinsUnderOwnNames = false;
	};
	// Both forms of each node, so that a link is resolved with one lookup of its node's name.
	TMap<FName, FTranslatedNode> NameToNode;

	FVoxelGraphTranslator(FVoxelCompileGraph& Graph)
		: Graph(Graph)
		, SerializedGraph(*Graph.SerializedGraph)
	{
		NameToNode.Reserve(SerializedGraph.NodeNameToNode.Num());
	}

	FVoxelGraphNodeRef MakeNodeRef(const FVoxelSerializedNode& Node) const
	{
		FVoxelGraphNodeRef NodeRef;
		NodeRef.TerminalGraph = FVoxelObjectPtr(Graph.TerminalGraph);
		NodeRef.NodeId = Node.GetNodeId();
		NodeRef.EdGraphNodeTitle = Node.EdGraphNodeTitle;
		NodeRef.EdGraphNodeName = Node.EdGraphNodeName;
		return NodeRef;
	}

	TSharedRef<FVoxelMessageToken> MakeToken(const FVoxelSerializedNode& Node) const
	{
		return FVoxelMessageToken_NodeRef::Make(MakeNodeRef(Node));
	}

	using FPinMetadata = TArray<EVoxelPinMetadataFlags, TInlineAllocator<16>>;

	bool AddNode(FName Name, FVoxelSerializedNode& SerializedNode);
	// Metadata: the metadata of the node's pin of each stored pin's name, inputs then outputs
	// in stored order; null to look them up.
	bool AddPins(const FVoxelSerializedNode& SerializedNode, FVoxelNode& VoxelNode, FVoxelCompileNode& Node, const FPinMetadata* Metadata);
	bool AddInputLinks(FName Name, const FVoxelSerializedNode& SerializedNode);
	bool CheckOutputLinks(FName Name, const FVoxelSerializedNode& SerializedNode);

	// The compile pin of the pin a reference names (its name and type are the stored pin's);
	// null when the node or the pin is missing or the reference points at the wrong side.
	FVoxelCompilePin* Resolve(const FVoxelSerializedPinRef& Ref, bool bFromInput) const;
};

// Whether the stored pins are exactly the node's own, as they are unless the graph is damaged or
// outdated: every pin that is no sub-pin stored under its own name, on its side and with its
// type, and every pin of the node stored. Then the checks of the translation pass, and this
// finds it with one lookup per stored pin. Gives the metadata of the node's pin of each stored
// pin's name, inputs then outputs, and whether every stored pin is under its own name.
bool MatchStoredPins(
	const FVoxelSerializedNode& SerializedNode,
	const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& NameToPin,
	FVoxelGraphTranslator::FPinMetadata& OutMetadata,
	bool& bOutPinsUnderOwnNames)
{
	bOutPinsUnderOwnNames = true;
	int32 NumMatched = 0;
	for (const bool bIsInput : {true, false})
	{
		for (const auto& [Key, SerializedPin] : bIsInput ? SerializedNode.InputPins : SerializedNode.OutputPins)
		{
			bOutPinsUnderOwnNames &= Key == SerializedPin.PinName;
			const TSharedPtr<FVoxelPin>* Pin = NameToPin.Find(SerializedPin.PinName);
			if (SerializedPin.ParentPinName.IsNone())
			{
				if (Key != SerializedPin.PinName || !Pin || (*Pin)->bIsInput != bIsInput || !((*Pin)->Type == SerializedPin.Type))
				{
					return false;
				}
				// Names are unique on each side and among the node's pins: the matched pins differ.
				NumMatched++;
			}
			OutMetadata.Add(Pin ? (*Pin)->Metadata : EVoxelPinMetadataFlags::None);
		}
	}
	return NumMatched == NameToPin.Num();
}

bool FVoxelGraphTranslator::AddNode(const FName Name, FVoxelSerializedNode& SerializedNode)
{
	FVoxelNode* SerializedVoxelNode = SerializedNode.GetNode();
	if (!SerializedVoxelNode)
	{
		ReportError(TEXT("Invalid struct on {0}"), MakeToken(SerializedNode));
		return false;
	}

	FVoxelCompileNode& Node = Graph.NewNode(EVoxelCompileNodeType::Struct, MakeNodeRef(SerializedNode));
	// Shared, not copied: a copy per node per compilation was a third of the compile time of a
	// large graph, and the passes only read translated nodes (one that changes a node takes
	// its own copy first, through GetMutableVoxelNode).
	const TSharedPtr<FVoxelNode> VoxelNode(SerializedNode.VoxelNode.GetSharedStructMemory(), SerializedVoxelNode);
	Node.ShareVoxelNode(VoxelNode);
	FTranslatedNode& Translated = NameToNode.Add(Name, {&Node, &SerializedNode});
	for (const FString& Error : SerializedNode.Errors)
	{
		Node.AddError(Error);
	}

	FPinMetadata Metadata;
	bool bPinsUnderOwnNames = false;
	if (MatchStoredPins(SerializedNode, VoxelNode->GetNameToPin(), Metadata, bPinsUnderOwnNames))
	{
		Translated.bPinsUnderOwnNames = bPinsUnderOwnNames;
		return AddPins(SerializedNode, *VoxelNode, Node, &Metadata);
	}

	for (const auto& It : VoxelNode->GetNameToPin())
	{
		const FName PinName = It.Key;
		const TSharedPtr<FVoxelPin>& Pin = It.Value;
		const TMap<FName, FVoxelSerializedPin>& SerializedPins = Pin->bIsInput ? SerializedNode.InputPins : SerializedNode.OutputPins;
		if (!SerializedPins.Contains(PinName))
		{
			ReportError(TEXT("Outdated node {0}: missing pin {1}"), MakeToken(SerializedNode), ToText(PinName));
			return false;
		}
	}

	for (const bool bIsInput : {true, false})
	{
		for (const auto& [Key, SerializedPin] : bIsInput ? SerializedNode.InputPins : SerializedNode.OutputPins)
		{
			if (!SerializedPin.ParentPinName.IsNone())
			{
				continue;
			}
			const TSharedPtr<FVoxelPin> Pin = VoxelNode->FindPin(SerializedPin.PinName);
			if (!Pin || Pin->bIsInput != bIsInput)
			{
				ReportError(TEXT("Outdated node {0}: unknown pin {1}"), MakeToken(SerializedNode), ToText(SerializedPin.PinName));
				return false;
			}
			if (!(Pin->Type == SerializedPin.Type))
			{
				ReportError(TEXT("Outdated node {0}: type mismatch for pin {1}"), MakeToken(SerializedNode), ToText(SerializedPin.PinName));
				return false;
			}
		}
	}

	return AddPins(SerializedNode, *VoxelNode, Node, nullptr);
}

bool FVoxelGraphTranslator::AddPins(const FVoxelSerializedNode& SerializedNode, FVoxelNode& VoxelNode, FVoxelCompileNode& Node, const FPinMetadata* Metadata)
{
	int32 PinIndex = 0;
	for (const bool bIsInput : {true, false})
	{
		for (const auto& [Key, SerializedPin] : bIsInput ? SerializedNode.InputPins : SerializedNode.OutputPins)
		{
			if (!SerializedPin.Type.IsValid())
			{
				ReportError(TEXT("Invalid pin {0}.{1}"), MakeToken(SerializedNode), ToText(SerializedPin.PinName));
				return false;
			}
			// A damaged graph can store a pin twice (on both sides, or under two keys): the links
			// of the two could not be told apart.
			if (Node.FindPin(SerializedPin.PinName))
			{
				ReportError(TEXT("{0}: pin {1} is stored twice"), MakeToken(SerializedNode), ToText(SerializedPin.PinName));
				return false;
			}

			FVoxelCompilePin* Pin = nullptr;
			if (bIsInput)
			{
				if (SerializedPin.Type.HasPinDefaultValue())
				{
					const FVoxelPinValue& DefaultValue = SerializedPin.DefaultValue;
					if (!DefaultValue.IsValid() ||
						!DefaultValue.GetType().CanBeUsedAs(SerializedPin.Type.GetPinDefaultValueType()))
					{
						ReportError(TEXT("{0}.{1}: Invalid default value"), MakeToken(SerializedNode), ToText(SerializedPin.PinName));
						return false;
					}
					Pin = &Node.NewInputPin(SerializedPin.PinName, SerializedPin.Type, DefaultValue);
				}
				else
				{
					// Read as an empty value.
					Pin = &Node.NewInputPin(SerializedPin.PinName, SerializedPin.Type);
				}
			}
			else
			{
				Pin = &Node.NewOutputPin(SerializedPin.PinName, SerializedPin.Type);
			}
			Pin->ParentPinName = SerializedPin.ParentPinName;
			// Looked up while the node is at hand: the checks read it for every unlinked pin.
			if (Metadata)
			{
				Pin->NodePinMetadata = (*Metadata)[PinIndex++];
			}
			else
			{
				const TSharedPtr<FVoxelPin> NodePin = VoxelNode.FindPin(SerializedPin.PinName);
				Pin->NodePinMetadata = NodePin ? NodePin->Metadata : EVoxelPinMetadataFlags::None;
			}
		}
	}
	return true;
}

FVoxelCompilePin* FVoxelGraphTranslator::Resolve(const FVoxelSerializedPinRef& Ref, const bool bFromInput) const
{
	// Links join an input with an output: a reference to the same side is damage.
	if (Ref.bIsInput == bFromInput)
	{
		return nullptr;
	}
	const FTranslatedNode* OtherNode = NameToNode.Find(Ref.NodeName);
	if (!OtherNode)
	{
		return nullptr;
	}
	if (OtherNode->bPinsUnderOwnNames)
	{
		// The stored pin of that name on that side is the compile pin of that name, made from it
		// (a name is never stored twice).
		FVoxelCompilePin* Pin = OtherNode->Node->FindPin(Ref.PinName);
		return Pin && Pin->IsInput() == Ref.bIsInput ? Pin : nullptr;
	}
	const FVoxelSerializedPin* OtherPin = (Ref.bIsInput ? OtherNode->SerializedNode->InputPins : OtherNode->SerializedNode->OutputPins).Find(Ref.PinName);
	if (!OtherPin)
	{
		return nullptr;
	}
	return OtherNode->Node->FindPin(OtherPin->PinName);
}

bool FVoxelGraphTranslator::AddInputLinks(const FName Name, const FVoxelSerializedNode& SerializedNode)
{
	FVoxelCompileNode& Node = *NameToNode.FindChecked(Name).Node;
	for (const auto& [Key, SerializedPin] : SerializedNode.InputPins)
	{
		if (SerializedPin.LinkedTo.Num() >= 2)
		{
			ReportError(TEXT("Too many pins linked to {0}.{1}"), MakeToken(SerializedNode), ToText(SerializedPin.PinName));
			return false;
		}
		if (SerializedPin.LinkedTo.Num() == 0)
		{
			continue;
		}

		const FVoxelSerializedPinRef& Ref = SerializedPin.LinkedTo[0];
		FVoxelCompilePin* OtherPin = Resolve(Ref, true);
		if (!OtherPin)
		{
			ReportError(TEXT("Invalid pin ref on {0}"), MakeToken(SerializedNode));
			continue;
		}
		if (!OtherPin->Type.CanBeLinkedTo(SerializedPin.Type))
		{
			ReportError(TEXT("Invalid pin link from {0}.{1} to {2}.{3}: type mismatch: {4} vs {5}"),
				MakeToken(SerializedNode), ToText(SerializedPin.PinName), OtherPin->GetNode().MakeToken(), ToText(OtherPin->Name),
				SerializedPin.Type.ToString(), OtherPin->Type.ToString());
			continue;
		}
		Node.GetPin(SerializedPin.PinName).MakeLinkTo(*OtherPin);
	}
	return true;
}

bool FVoxelGraphTranslator::CheckOutputLinks(const FName Name, const FVoxelSerializedNode& SerializedNode)
{
	FVoxelCompileNode& Node = *NameToNode.FindChecked(Name).Node;
	for (const auto& [Key, SerializedPin] : SerializedNode.OutputPins)
	{
		for (const FVoxelSerializedPinRef& Ref : SerializedPin.LinkedTo)
		{
			FVoxelCompilePin* OtherPin = Resolve(Ref, false);
			if (!OtherPin)
			{
				ReportError(TEXT("Invalid pin ref on {0}"), MakeToken(SerializedNode));
				continue;
			}
			if (!SerializedPin.Type.CanBeLinkedTo(OtherPin->Type))
			{
				ReportError(TEXT("Invalid pin link from {0}.{1} to {2}.{3}: type mismatch: {4} vs {5}"),
					MakeToken(SerializedNode), ToText(SerializedPin.PinName), OtherPin->GetNode().MakeToken(), ToText(OtherPin->Name),
					SerializedPin.Type.ToString(), OtherPin->Type.ToString());
				return false;
			}
			if (!Node.GetPin(SerializedPin.PinName).IsLinkedTo(*OtherPin))
			{
				ReportError(TEXT("Translation error: {0} -> {1}"), Node.MakeToken(), OtherPin->GetNode().MakeToken());
				return false;
			}
		}
	}
	return true;
}
}

bool FVoxelCompileGraph::TranslateSerializedGraph(bool& OutFlagA, bool& OutFlagB)
{
	OutFlagA = false;
	OutFlagB = false;
	// Function-call nodes follow the functions they call: they refresh their stored pins first.
	UVoxelGraph* OwningGraph = GetOwningGraph();
	for (auto& [Name, Node] : SerializedGraph->NodeNameToNode)
	{
		if (FVoxelNode* VoxelNode = Node.GetNode(); VoxelNode && VoxelNode->GetStruct()->IsChildOf(FVoxelNode_CallFunction::StaticStruct()))
		{
			static_cast<FVoxelNode_CallFunction*>(VoxelNode)->FixupCallPins(OwningGraph);
		}
	}

	FVoxelGraphTranslator Translator(*this);
	for (auto& [Name, Node] : SerializedGraph->NodeNameToNode)
	{
		if (!Translator.AddNode(Name, Node))
		{
			return false;
		}
	}
	for (const auto& [Name, Node] : SerializedGraph->NodeNameToNode)
	{
		if (!Translator.AddInputLinks(Name, Node))
		{
			return false;
		}
	}
	for (const auto& [Name, Node] : SerializedGraph->NodeNameToNode)
	{
		if (!Translator.CheckOutputLinks(Name, Node))
		{
			return false;
		}
	}
	return true;
}
