// The stored form of a terminal graph as an asset carries it: the record's tagged properties
// with nodes as instanced structures and maps keyed by names and pin types, container elements
// stored as their differences from their defaults (older assets: in full). A loaded graph never
// offers a node that is not one, never keeps an entry it cannot key, and saves to bytes that load
// back to the same bytes. A pin stored under a renamed pin name loads under the new name unless
// that one is stored too.

#include "KavriFuzz.h"
#include "KavriFuzzGraphSeeds.h"
#include "KavriFuzzVoxel.h"
#include "KavriFuzzSerializedGraph.h"

#include "Nodes/VoxelNode.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Messages/VoxelMessage.h"

// The chain graph that the tests pin, in the form of today's saves and in the older form that
// stored every member of every element.
#include "Graph/VoxelSerializedGraphFixtures.h"
#include "Graph/VoxelSerializedGraphOlderForm.h"

namespace
{
	using Kavri::Fuzz::LoadSerializedGraph;
	using Kavri::Fuzz::SaveSerializedGraph;

	// Renames of the chain graph's pins, as a node whose pins were renamed registers them.
	const TCHAR* const RenamedPins[][2] = {{TEXT("OldA"), TEXT("A")}, {TEXT("OldValue"), TEXT("Value")}};

	void CheckRenamedPins(const FVoxelSerializedNode& Node, const TMap<FName, FVoxelSerializedPin>& Pins)
	{
		if (Node.VoxelNode.GetScriptStruct() != FVoxelNode::StaticStruct())
		{
			return;
		}
		for (const auto& Rename : RenamedPins)
		{
			Kavri::Fuzz::Require(!Pins.Contains(FName(Rename[0])) || Pins.Contains(FName(Rename[1])), "a pin of a renamed name loads under the new name");
		}
	}

	void CheckNodes(const TMap<FVoxelPinType, FVoxelInstancedStruct>& Map, const bool bMake, const FVoxelSerializedGraph& Graph)
	{
		for (const auto& [Type, Holder] : Map)
		{
			Kavri::Fuzz::Require(Type.IsValid(), "make and break nodes are keyed by valid pin types");
			const FVoxelNode* Node = bMake ? Graph.FindMakeNode(Type) : Graph.FindBreakNode(Type);
			Kavri::Fuzz::Require(Node == (Holder.IsA<FVoxelNode>() ? Holder.GetStructMemory() : nullptr), "a make or break node is offered exactly when it is a node");
		}
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	for (const auto& Rename : RenamedPins)
	{
		GVoxelFunctionRedirects->AddPinRedirect({FVoxelNode::StaticStruct(), FName(Rename[0]), FName(Rename[1])});
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size > size_t(MAX_int32))
	{
		return;
	}
	// Load reports go nowhere: the fuzzer looks at the result.
	FVoxelScopedMessageConsumer Consumer([](const TSharedRef<FVoxelMessage>&) {});
	FVoxelSerializedGraph Graph;
	if (!LoadSerializedGraph(TConstArrayView<uint8>(Data, int32(Size)), Graph))
	{
		return;
	}

	for (const auto& [Name, Node] : Graph.NodeNameToNode)
	{
		Kavri::Fuzz::Require(!Name.IsNone(), "nodes are keyed by names");
		for (const auto& [PinName, Pin] : Node.InputPins)
		{
			Kavri::Fuzz::Require(!PinName.IsNone(), "input pins are keyed by names");
		}
		for (const auto& [PinName, Pin] : Node.OutputPins)
		{
			Kavri::Fuzz::Require(!PinName.IsNone(), "output pins are keyed by names");
		}
		CheckRenamedPins(Node, Node.InputPins);
		CheckRenamedPins(Node, Node.OutputPins);
		const FVoxelNode* VoxelNode = Node.GetNode();
		Kavri::Fuzz::Require(VoxelNode == (Node.VoxelNode.IsA<FVoxelNode>() ? Node.VoxelNode.GetStructMemory() : nullptr), "a node is offered exactly when it is a node");
		Kavri::Fuzz::Require(Node.GetNodeId().IsNone() == !VoxelNode, "a node has an identifier exactly when it is a node");
	}
	CheckNodes(Graph.TypeToMakeNode, true, Graph);
	CheckNodes(Graph.TypeToBreakNode, false, Graph);

	FVoxelSerializedGraph Copy = Graph;
	TArray<uint8> Saved = SaveSerializedGraph(Copy);
	FVoxelSerializedGraph Reloaded;
	Kavri::Fuzz::Require(LoadSerializedGraph(Saved, Reloaded), "a loaded graph saves to bytes that load");
	// Compared as bytes: a stored NaN default never equals itself.
	Kavri::Fuzz::Require(SaveSerializedGraph(Reloaded) == Saved, "a loaded graph survives a save and a load");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();

	FVoxelSerializedGraph Graph;
	Seeds.Add(SaveSerializedGraph(Graph));

	FVoxelSerializedGraph Chain = MakeSerializedChainGraph(3);
	Seeds.Add(SaveSerializedGraph(Chain));
	Seeds.Add(LoadSerializedChainGraphOlderForm());
	// A megabyte and more: a long chain.
	FVoxelSerializedGraph LongChain = MakeSerializedChainGraph(400);
	Seeds.Add(SaveSerializedGraph(LongChain));

	// A chain saved before its pins were renamed: the second node's input and the first node's
	// output under their old names, with the links between them.
	FVoxelSerializedGraph Renamed = MakeSerializedChainGraph(3);
	for (auto& [Name, Node] : Renamed.NodeNameToNode)
	{
		for (TMap<FName, FVoxelSerializedPin>* Pins : {&Node.InputPins, &Node.OutputPins})
		{
			for (auto& [PinName, Pin] : *Pins)
			{
				for (FVoxelSerializedPinRef& Ref : Pin.LinkedTo)
				{
					Ref.PinName = Ref.PinName == FName(TEXT("A")) ? FName(TEXT("OldA")) : Ref.PinName == FName(TEXT("Value")) ? FName(TEXT("OldValue")) : Ref.PinName;
				}
			}
		}
		for (const auto& Rename : RenamedPins)
		{
			TMap<FName, FVoxelSerializedPin>& Pins = Node.InputPins.Contains(FName(Rename[1])) ? Node.InputPins : Node.OutputPins;
			FVoxelSerializedPin Pin = Pins.FindChecked(FName(Rename[1]));
			Pins.Remove(FName(Rename[1]));
			Pin.PinName = FName(Rename[0]);
			Pins.Add(FName(Rename[0]), Pin);
		}
	}
	Seeds.Add(SaveSerializedGraph(Renamed));

	Graph = Kavri::Fuzz::MakeSeedGraph();
	Seeds.Add(SaveSerializedGraph(Graph));

	// What a damaged asset holds: holders without a node, entries without a usable key.
	FVoxelSerializedNode& Stranger = Graph.NodeNameToNode.Add(FName(TEXT("Stranger")));
	Stranger.VoxelNode.InitializeAs<FVoxelVirtualStruct>();
	Stranger.EdGraphNodeName = FName(TEXT("Stranger"));
	Graph.NodeNameToNode.Add(NAME_None).InputPins.Add(NAME_None);
	Graph.TypeToMakeNode.Add(FVoxelPinType()).InitializeAs<FVoxelNode>();
	Graph.TypeToBreakNode.Add(FloatType);
	Seeds.Add(SaveSerializedGraph(Graph));
}
