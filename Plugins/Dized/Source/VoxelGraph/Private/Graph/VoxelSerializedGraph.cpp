/*
 * Repairs a serialized graph after loading and answers lookups on its nodes. Loading first drops
 * entries with unusable keys, then swaps redirected function calls for node structures, then
 * renames redirected pins and the links to them. Entries that hold no node are reported but kept,
 * and lookups give null for them. Node identifiers are built from the structure or called function
 * plus the editor node name, and are cached beside the names they were made from.
 */
#include "Graph/VoxelSerializedGraph.h"

#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Messages/VoxelMessage.h"
#include "Misc/StringBuilder.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

#include <atomic>

namespace
{
	// The function-call node is declared with the node catalogue; it is found by name so that
	// node identifiers do not depend on that header. A miss is retried: the structure may
	// register after the first call.
	const UScriptStruct* FindFunctionNodeStruct()
	{
		// No lock is needed: threads that race here look up the same structure and store the same
		// pointer. The release store pairs with the acquire load.
		static std::atomic<const UScriptStruct*> Cached{nullptr};
		const UScriptStruct* Struct = Cached.load(std::memory_order_acquire);
		if (!Struct)
		{
			Struct = FindObject<UScriptStruct>(nullptr, TEXT("/Script/VoxelGraph.VoxelNode_UFunction"));
			Cached.store(Struct, std::memory_order_release);
		}
		return Struct;
	}

	const UFunction* FindCalledFunction(const FVoxelNode& Node, const UScriptStruct& NodeStruct)
	{
		const UScriptStruct* FunctionNodeStruct = FindFunctionNodeStruct();
		if (!FunctionNodeStruct || !NodeStruct.IsChildOf(FunctionNodeStruct))
		{
			return nullptr;
		}
		static const FName FunctionName(TEXT("Function"));
		// The property is looked up on the base call structure, so this also works for structures
		// derived from it. The value is read by reflection at the property's offset from the start
		// of the node.
		const FObjectPropertyBase* Property = FindFProperty<FObjectPropertyBase>(FunctionNodeStruct, FunctionName);
		if (!Property)
		{
			return nullptr;
		}
		return Cast<UFunction>(Property->GetObjectPropertyValue_InContainer(&Node));
	}

	template <typename KeyType, typename ValueType, typename IsValidKeyType, typename ReportType>
	void DropInvalidKeys(TMap<KeyType, ValueType>& Map, IsValidKeyType&& IsValidKey, ReportType&& Report)
	{
		// Keys are copied out first because the map must not change while it is being iterated.
		// The copies also keep the key valid for Report and Remove.
		TArray<KeyType> Invalid;
		for (const auto& [Key, Value] : Map)
		{
			if (!IsValidKey(Key))
			{
				Invalid.Add(Key);
			}
		}
		for (const KeyType& Key : Invalid)
		{
			Report(Key);
			Map.Remove(Key);
		}
	}

	void DropUnnamedPins(const FName NodeName, TMap<FName, FVoxelSerializedPin>& Pins, const TCHAR* Side)
	{
		DropInvalidKeys(Pins, [](const FName Key) { return !Key.IsNone(); }, [&](FName)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Serialized graph: an {0} pin of node {1} is stored without a name and is dropped"), Side, NodeName.ToString());
		});
	}

	void DropInvalidTypesAndReportNonNodes(TMap<FVoxelPinType, FVoxelInstancedStruct>& Map, const TCHAR* What)
	{
		DropInvalidKeys(Map, [](const FVoxelPinType& Key) { return Key.IsValid(); }, [&](const FVoxelPinType& Key)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Serialized graph: a {0} node stored under the invalid pin type {1} is dropped"), What, Key.ToString());
		});
		for (const auto& [Type, Node] : Map)
		{
			// These entries stay in the map; only a warning is given.
			if (!Node.IsA<FVoxelNode>())
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Serialized graph: the {0} node stored under {1} holds no node and is treated as missing"), What, Type.ToString());
			}
		}
	}

	const FVoxelNode* FindNode(const TMap<FVoxelPinType, FVoxelInstancedStruct>& Map, const FVoxelPinType& Type)
	{
		const FVoxelInstancedStruct* Found = Map.Find(Type);
		// Null covers both a type with no entry and an entry that holds something other than a
		// node.
		return Found ? Found->GetPtr<FVoxelNode>() : nullptr;
	}
}

const FVoxelNode* FVoxelSerializedNode::GetNode() const
{
	return VoxelNode.GetPtr<FVoxelNode>();
}

FVoxelNode* FVoxelSerializedNode::GetNode()
{
	return VoxelNode.GetPtr<FVoxelNode>();
}

FName FVoxelSerializedNode::GetNodeId() const
{
	const FVoxelNode* Node = GetNode();
	if (!Node)
	{
		return {};
	}
	const UScriptStruct* NodeStruct = Node->GetStruct();
	const UFunction* Function = FindCalledFunction(*Node, *NodeStruct);
	// The identifier depends on these names only (names compare without case, as the name
	// table does, so equal names make the same identifier).
	const FName StructName = NodeStruct->GetFName();
	const FName ClassName = Function ? Function->GetOuterUClass()->GetFName() : FName();
	const FName FunctionName = Function ? Function->GetFName() : FName();
	// The cache is checked against its inputs rather than cleared by whoever changes them, so
	// renaming the node or changing its function needs no extra call. A new ingredient of the
	// identifier must be added to this test and stored below.
	if (bHasCachedNodeId &&
		CachedNodeIdNodeName == EdGraphNodeName &&
		CachedNodeIdStructName == StructName &&
		CachedNodeIdClassName == ClassName &&
		CachedNodeIdFunctionName == FunctionName)
	{
		return CachedNodeId;
	}

	// For node Node_A, a call to Blend in class MyLibrary gives MyLibrary.Blend.Node_A, and a
	// plain structure MyNode gives MyNode.Node_A.
	TStringBuilder<256> Id;
	if (Function)
	{
		Id << ClassName << TEXT('.') << FunctionName << TEXT('.');
	}
	else
	{
		Id << StructName << TEXT('.');
	}
	Id << EdGraphNodeName;
	CachedNodeId = FName(Id.ToView());
	CachedNodeIdStructName = StructName;
	CachedNodeIdClassName = ClassName;
	CachedNodeIdFunctionName = FunctionName;
	CachedNodeIdNodeName = EdGraphNodeName;
	bHasCachedNodeId = true;
	return CachedNodeId;
}

const FVoxelNode* FVoxelSerializedGraph::FindMakeNode(const FVoxelPinType& Type) const
{
	return FindNode(TypeToMakeNode, Type);
}

const FVoxelNode* FVoxelSerializedGraph::FindBreakNode(const FVoxelPinType& Type) const
{
	return FindNode(TypeToBreakNode, Type);
}

namespace
{
	// A function-call node of an old name whose record names a node structure becomes that node,
	// with its stored pins and links kept by name.
	void ReplaceRedirectedFunctionNode(FVoxelSerializedNode& Node)
	{
		const FVoxelNode* Held = Node.GetNode();
		// The exact type is required, not a derived one, so a specialised call node is never
		// replaced.
		if (!Held || Node.VoxelNode.GetScriptStruct() != FVoxelNode_UFunction::StaticStruct())
		{
			return;
		}
		const FVoxelNode_UFunction& Call = static_cast<const FVoxelNode_UFunction&>(*Held);
		// A call whose function still resolves needs no redirect.
		if (Call.GetFunction())
		{
			return;
		}
		UScriptStruct* const NewNode = GVoxelFunctionRedirects->FindNode(Call.GetCachedName());
		if (!NewNode || !NewNode->IsChildOf(FVoxelNode::StaticStruct()))
		{
			return;
		}
		// This destroys the old call node, so Held and Call must not be used past this point. The
		// pins are stored beside VoxelNode, not inside it, and survive the change.
		Node.VoxelNode.InitializeAs(NewNode);
		Node.StructName = NewNode->GetFName();
	}
}

namespace
{
	struct FRenamedPin
	{
		FName NodeName;
		FName OldName;
		FName NewName;
		// The direction is part of the match because an input and an output of one node may share
		// a name.
		bool bIsInput = false;

		bool Matches(const FVoxelSerializedPinRef& Ref) const
		{
			return Ref.NodeName == NodeName && Ref.PinName == OldName && Ref.bIsInput == bIsInput;
		}
	};

	// Pins saved under a name their node no longer uses move to the current name. A pin already
	// stored under the current name stays, and the old one is left for the compiler to report.
	void RenameRedirectedPins(const FName NodeName, FVoxelSerializedNode& Node, const bool bIsInput, TArray<FRenamedPin>& OutRenamed)
	{
		TMap<FName, FVoxelSerializedPin>& Pins = bIsInput ? Node.InputPins : Node.OutputPins;
		const UScriptStruct* const NodeStruct = Node.VoxelNode.GetScriptStruct();
		// Renames are gathered first, since adding or removing pins would break the iteration over
		// the map.
		TArray<TPair<FName, FName>> Renames;
		for (const auto& [Name, Pin] : Pins)
		{
			const FName NewName = GVoxelFunctionRedirects->FindNewPinName(NodeStruct, Name);
			if (!NewName.IsNone() && NewName != Name && !Pins.Contains(NewName))
			{
				Renames.Add({Name, NewName});
			}
		}
		for (const auto& [OldName, NewName] : Renames)
		{
			// Tested again because two old names may lead to the same new one: if A and B both
			// become C, the first moves and the second keeps its old name.
			if (Pins.Contains(NewName))
			{
				continue;
			}
			FVoxelSerializedPin Pin = MoveTemp(Pins.FindChecked(OldName));
			Pins.Remove(OldName);
			// The name inside the pin must change along with its key, or the two would disagree.
			Pin.PinName = NewName;
			Pins.Add(NewName, MoveTemp(Pin));
			OutRenamed.Add({NodeName, OldName, NewName, bIsInput});
		}
		// Sub-pins name their parent, so they follow its rename. This runs after the moves, so it
		// does not matter whether parent or child comes first. OutRenamed also holds the pins of
		// earlier nodes, hence the test on the node name.
		for (auto& [Name, Pin] : Pins)
		{
			for (const FRenamedPin& Renamed : OutRenamed)
			{
				if (Renamed.NodeName == NodeName && Renamed.bIsInput == bIsInput && Pin.ParentPinName == Renamed.OldName)
				{
					Pin.ParentPinName = Renamed.NewName;
				}
			}
		}
	}

	void ApplyPinRedirects(FVoxelSerializedGraph& Graph)
	{
		// Collected over the whole graph before any link is touched: a link may point at a node
		// that comes later in the map.
		TArray<FRenamedPin> Renamed;
		for (auto& [Name, Node] : Graph.NodeNameToNode)
		{
			if (!GVoxelFunctionRedirects->HasPinRedirects(Node.VoxelNode.GetScriptStruct()))
			{
				continue;
			}
			RenameRedirectedPins(Name, Node, true, Renamed);
			RenameRedirectedPins(Name, Node, false, Renamed);
		}
		if (Renamed.IsEmpty())
		{
			return;
		}

		const auto FixRef = [&](FVoxelSerializedPinRef& Ref)
		{
			for (const FRenamedPin& Pin : Renamed)
			{
				if (Pin.Matches(Ref))
				{
					Ref.PinName = Pin.NewName;
					// At most one rename is applied to a reference.
					return;
				}
			}
		};
		for (auto& [Name, Node] : Graph.NodeNameToNode)
		{
			for (TMap<FName, FVoxelSerializedPin>* Pins : {&Node.InputPins, &Node.OutputPins})
			{
				for (auto& [PinName, Pin] : *Pins)
				{
					for (FVoxelSerializedPinRef& Ref : Pin.LinkedTo)
					{
						FixRef(Ref);
					}
				}
			}
		}
		// The previewed pin is also stored by node and pin name, and would otherwise still point
		// at the old name.
		FixRef(Graph.PreviewedPin);
	}
}

void FVoxelSerializedGraph::PostSerialize(const FArchive& Ar)
{
	// Saving leaves the data untouched; repairs are made on load only.
	if (!Ar.IsLoading())
	{
		return;
	}

	DropInvalidKeys(NodeNameToNode, [](const FName Key) { return !Key.IsNone(); }, [](FName)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Serialized graph: a node stored without a name is dropped"));
	});
	for (auto& [Name, Node] : NodeNameToNode)
	{
		DropUnnamedPins(Name, Node.InputPins, TEXT("input"));
		DropUnnamedPins(Name, Node.OutputPins, TEXT("output"));
		// Must come before ApplyPinRedirects, which looks pin names up by node structure: a
		// replaced node needs the redirects of its new structure.
		ReplaceRedirectedFunctionNode(Node);
		if (!Node.GetNode())
		{
			// Kept, so that the compiler reports it by its stored structure name; never cast.
			const UScriptStruct* Held = Node.VoxelNode.GetScriptStruct();
			FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Serialized graph: node {0} ({1}) holds {2} and is treated as missing"),
				Name.ToString(), Node.StructName.ToString(), Held ? FString(TEXT("the structure ")) + Held->GetName() + TEXT(", which is not a node") : FString(TEXT("no structure")));
		}
	}
	ApplyPinRedirects(*this);
	DropInvalidTypesAndReportNonNodes(TypeToMakeNode, TEXT("make"));
	DropInvalidTypesAndReportNonNodes(TypeToBreakNode, TEXT("break"));
}
