// The stored form of a terminal graph as an asset carries it: the record's tagged properties
// with nodes as instanced structures and maps keyed by names and pin types, container elements
// stored as their differences from their defaults (older assets: in full). A loaded graph never
// offers a node that is not one, never keeps an entry it cannot key, and saves to bytes that load
// back to the same bytes.

#include "KavriFuzz.h"
#include "KavriFuzzGraphSeeds.h"
#include "KavriFuzzVoxel.h"
#include "KavriFuzzSerializedGraph.h"

#include "Nodes/VoxelNode.h"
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
