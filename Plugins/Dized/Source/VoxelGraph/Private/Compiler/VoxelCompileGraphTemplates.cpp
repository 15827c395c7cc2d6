#include "Compiler/VoxelCompileGraph.h"
#include "Nodes/VoxelTemplateNode.h"

namespace
{
// A copy of a pin list, for loops that link and unlink while walking it.
using FPinList = TArray<FVoxelCompilePin*, TInlineAllocator<8>>;

// Prefix followed by the text of Name (its number suffix written out), made once per name: a
// name made from text is a lookup in the name table.
FName MakePrefixedPinName(TMap<FName, FName>& Cache, const TCHAR* Prefix, const FName Name)
{
	if (const FName* Found = Cache.Find(Name))
	{
		return *Found;
	}
	return Cache.Add(Name, FName(Prefix + Name.ToString()));
}

FVoxelPinValue MakeOutputDefault(const FVoxelPinType& Type)
{
	if (Type.IsWildcard() || Type.IsBufferArray() || !Type.HasPinDefaultValue())
	{
		return {};
	}
	return FVoxelPinValue(Type.GetPinDefaultValueType());
}
}

void FVoxelCompileGraph::ReplaceTemplates()
{
	// An expansion only adds nodes at the end and moves the last node into the expanded node's
	// index: the nodes before that index stay unexpandable, so each search resumes there.
	int32 SearchStart = 0;
	while (ExpandOneTemplate(SearchStart))
	{
	}
}

bool FVoxelCompileGraph::ExpandOneTemplate()
{
	int32 SearchStart = 0;
	return ExpandOneTemplate(SearchStart);
}

bool FVoxelCompileGraph::ExpandOneTemplate(int32& SearchStart)
{
	FVoxelCompileNode* Template = nullptr;
	for (; SearchStart < Nodes.Num(); SearchStart++)
	{
		FVoxelCompileNode* Node = Nodes[SearchStart];
		if (Node->Type == EVoxelCompileNodeType::Struct &&
			Node->GetVoxelNodeAs<FVoxelTemplateNode>() &&
			!Node->Pins.ContainsByPredicate([](const FVoxelCompilePin* Pin) { return Pin->Type.IsWildcard(); }))
		{
			Template = Node;
			break;
		}
	}
	if (!Template)
	{
		return false;
	}

	{
		FVoxelTemplateExpansionScope Scope(Template->NodeRef);
		OnNodeAdded = [Template](FVoxelCompileNode& Node) { Template->CopyErrorsTo(Node); };
		IsolateTemplatePins(*Template);
		// The node is removed below: the expansion works on its own reference.
		const TSharedPtr<FVoxelNode> VoxelNode = Template->VoxelNode;
		static_cast<const FVoxelTemplateNode&>(*VoxelNode).ExpandNode(*this, *Template);
		OnNodeAdded = {};
	}
	RemoveNode(*Template);
	return true;
}

void FVoxelCompileGraph::IsolateTemplatePins(FVoxelCompileNode& Node)
{
	const auto MakeNodeRef = [&]
	{
		FVoxelGraphNodeRef NodeRef = FVoxelTemplateExpansionScope::MakeNodeRef(Node.NodeRef);
		NodeRef.bIsGenerated = true;
		return NodeRef;
	};

	for (FVoxelCompilePin* Pin : FPinList(Node.InputPins))
	{
		FVoxelCompileNode& Passthrough = NewNode(EVoxelCompileNodeType::Passthrough, MakeNodeRef());
		FVoxelCompilePin& Input = Passthrough.NewInputPin(MakePrefixedPinName(PinNameToInputName, TEXT("Input"), Pin->Name), Pin->Type);
		FVoxelCompilePin& Output = Passthrough.NewOutputPin(Pin->Name, Pin->Type);
		Pin->CopyAllLinksTo(Input);
		Pin->BreakAllLinks();
		Pin->MakeLinkTo(Output);
	}
	for (FVoxelCompilePin* Pin : FPinList(Node.OutputPins))
	{
		FVoxelCompileNode& Passthrough = NewNode(EVoxelCompileNodeType::Passthrough, MakeNodeRef());
		FVoxelCompilePin& Input = Passthrough.NewInputPin(Pin->Name, Pin->Type);
		Input.SetDefaultValue(MakeOutputDefault(Pin->Type));
		FVoxelCompilePin& Output = Passthrough.NewOutputPin(MakePrefixedPinName(PinNameToOutputName, TEXT("Output"), Pin->Name), Pin->Type);
		Pin->CopyAllLinksToUnique(Output);
		Pin->BreakAllLinks();
		Pin->MakeLinkTo(Input);
	}
}
