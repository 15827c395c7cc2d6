// Scatter nodes: the layer pins of the mesh node, its bound on saved layer counts, and the node
// runtime base reading "Name" and "ChunkSize".

#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterMeshNodeRuntime.h"
#include "Scatter/VoxelScatterNodeRuntime.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Scatter/VoxelPointSet.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "PhysicsEngine/BodyInstance.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "UObject/Package.h"
#include "World/VoxelMeshComponentSettings.h"
#include "World/VoxelState.h"
#include "World/VoxelWorldActorTest.h"
#include "World/VoxelWorldConfig.h"

#include <gtest/gtest.h>

namespace
{
	// Base names of the five pins each layer adds, without the layer suffix. A pin added to or
	// renamed in a layer of the node has to be changed here too, or each name comparison with at
	// least one layer fails.
	const TCHAR* const LayerPinNames[] = {TEXT("Points"), TEXT("ComponentClass"), TEXT("RenderSettings"), TEXT("CollisionProfile"), TEXT("NumChunks")};

	// Sorted, as ExpectedPinNames is, so that the comparison checks which pins exist and not the
	// order they were declared in.
	TArray<FString> GetPinNames(FVoxelNode& Node)
	{
		TArray<FString> Names;
		for (const auto& It : Node.GetNameToPin())
		{
			Names.Add(It.Key.ToString());
		}
		Names.Sort();
		return Names;
	}

	// The two fixed pins plus five per layer: 2 layers give 12 names, from "Points_0" to
	// "NumChunks_1", and 0 layers give the fixed two alone.
	TArray<FString> ExpectedPinNames(const int32 NumLayers)
	{
		TArray<FString> Names = {TEXT("ChunkSize"), TEXT("Name")};
		for (int32 Layer = 0; Layer < NumLayers; Layer++)
		{
			for (const TCHAR* Name : LayerPinNames)
			{
				Names.Add(FString::Printf(TEXT("%s_%d"), Name, Layer));
			}
		}
		Names.Sort();
		return Names;
	}

	// Records what the runtime base hands to the node-specific part.
	class FVoxelScatterTestNodeRuntime : public FVoxelScatterNodeRuntime
	{
	public:
		// Counts the calls, so that the test can tell one call by Initialize from none or several.
		int32 NumInitializeFromGraph = 0;
		float ChunkSizeGiven = 0.f;
		// Read through the layer pins, which the node binds itself.
		TArray<int32> NumChunks;

		// The test drives Initialize only, so computing, rendering and destroying have nothing to
		// do here.
		void Compute(FVoxelScatterSubsystem&, const TSharedRef<const TArray<FVector>>&) override {}
		void Render(FVoxelWorldRuntime&) override {}
		void Destroy(FVoxelWorldRuntime&) override {}
		void InitializeFromGraph(FVoxelGraphQuery& Query, const float InChunkSize) override
		{
			NumInitializeFromGraph++;
			ChunkSizeGiven = InChunkSize;
			// Reads the inherited Evaluator, so the base has to store it before it calls this.
			// GetNode asks for the mesh node, which ties this runtime to evaluators made for that
			// node type.
			for (const FVoxelScatterMeshLayerPins& Layer : Evaluator.GetNode<FVoxelNode_ScatterMesh>().LayerPins)
			{
				// Values are appended in layer order, which lets the test compare the whole array
				// at once.
				NumChunks.Add(Layer.NumChunksPin.GetSynchronous(Query).Get<int32>());
			}
		}
	};
}

TEST(VoxelScatterNodeTest, LayerPinsFollowNumLayerPins)
{
	struct FCase
	{
		int32 NumLayerPins;
		int32 ExpectedLayers;
		int32 ExpectedWarnings;
	};
	// Zero and negative counts give no layers and no message. MaxLayers itself is still accepted
	// silently, and only a count above it, here 1 << 30, is cut down to MaxLayers with a single
	// warning.
	for (const FCase Case : {FCase{0, 0, 0}, FCase{-4, 0, 0}, FCase{1, 1, 0}, FCase{3, 3, 0}, FCase{FVoxelNode_ScatterMesh::MaxLayers, FVoxelNode_ScatterMesh::MaxLayers, 0}, FCase{1 << 30, FVoxelNode_ScatterMesh::MaxLayers, 1}})
	{
		SCOPED_TRACE(Case.NumLayerPins);
		TArray<FString> Warnings;
		FVoxelNode_ScatterMesh Node;
		{
			// The consumer lives in this inner scope, so it collects the messages of the fixup
			// alone and is gone before the expectations run.
			const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
			{
				EXPECT_EQ(Message->Severity, EVoxelMessageSeverity::Warning);
				Warnings.Add(Message->ToString());
			});
			// Setting the count changes no pins by itself; FixupLayerPins builds them from it.
			Node.NumLayerPins = Case.NumLayerPins;
			Node.FixupLayerPins();
		}
		EXPECT_EQ(Warnings.Num(), Case.ExpectedWarnings);
		EXPECT_EQ(Node.LayerPins.Num(), Case.ExpectedLayers);
		EXPECT_EQ(GetPinNames(Node), ExpectedPinNames(Case.ExpectedLayers));
	}
}

TEST(VoxelScatterNodeTest, LayerPinsCarryTheirTypesAndNumbers)
{
	FVoxelNode_ScatterMesh Node;
	Node.NumLayerPins = 3;
	Node.FixupLayerPins();
	ASSERT_EQ(Node.LayerPins.Num(), 3);
	for (int32 Layer = 0; Layer < 3; Layer++)
	{
		const FVoxelScatterMeshLayerPins& Pins = Node.LayerPins[Layer];
		// An FName stores its number one above the suffix it prints, and 0 means no suffix. Layer
		// 0 therefore needs number 1 to read "Points_0", and layer 2 needs number 3 to read
		// "Points_2".
		EXPECT_EQ(Pins.PointsPin.Name, FName(TEXT("Points"), Layer + 1));
		EXPECT_EQ(Pins.NumChunksPin.Name, FName(TEXT("NumChunks"), Layer + 1));
		EXPECT_EQ(Node.GetPin(Pins.PointsPin.Name).Type, FVoxelPinType::Make<FVoxelPointSet>());
		EXPECT_EQ(Node.GetPin(Pins.ComponentClassPin.Name).Type, FVoxelPinType::MakeClass(UInstancedStaticMeshComponent::StaticClass()));
		EXPECT_EQ(Node.GetPin(Pins.RenderSettingsPin.Name).Type, FVoxelPinType::Make<FVoxelMeshComponentSettings>());
		EXPECT_EQ(Node.GetPin(Pins.CollisionProfilePin.Name).Type, FVoxelPinType::Make<FBodyInstance>());
		EXPECT_EQ(Node.GetPin(Pins.NumChunksPin.Name).Type, FVoxelPinType::Make<int32>());
		EXPECT_TRUE(Node.GetPin(Pins.PointsPin.Name).bIsInput);
	}
	EXPECT_EQ(Node.GetPin(Node.NamePin.Name).Type, FVoxelPinType::Make<FName>());
	EXPECT_EQ(Node.GetPin(Node.ChunkSizePin.Name).Type, FVoxelPinType::Make<float>());
}

TEST(VoxelScatterNodeTest, EachLayersPinsShowUnderItsOwnGroup)
{
	FVoxelNode_ScatterMesh Node;
	Node.NumLayerPins = 2;
	Node.FixupLayerPins();
	for (int32 Layer = 0; Layer < 2; Layer++)
	{
		const FVoxelScatterMeshLayerPins& Pins = Node.LayerPins[Layer];
		// Counted from zero like the pin suffixes, so "Points_1" sits under "Layer 1".
		const FString Group = FString::Printf(TEXT("Layer %d"), Layer);
		for (const FName Name : {Pins.PointsPin.Name, Pins.ComponentClassPin.Name, Pins.RenderSettingsPin.Name, Pins.CollisionProfilePin.Name, Pins.NumChunksPin.Name})
		{
			EXPECT_EQ(Node.GetPin(Name).DisplayGroup, Group) << TCHAR_TO_UTF8(*Name.ToString());
		}
	}
	// The fixed pins, declared before the layers, and a copy's pins keep theirs.
	EXPECT_TRUE(Node.GetPin(Node.NamePin.Name).DisplayGroup.IsEmpty());
	EXPECT_TRUE(Node.GetPin(Node.ChunkSizePin.Name).DisplayGroup.IsEmpty());
	FVoxelNode_ScatterMesh Copy = Node;
	EXPECT_EQ(Copy.GetPin(Copy.LayerPins[1].PointsPin.Name).DisplayGroup, TEXT("Layer 1"));
}

TEST(VoxelScatterNodeTest, LoadingRebuildsThePinsOfTheStoredLayerCount)
{
	FVoxelNode_ScatterMesh Node;
	Node.NumLayerPins = 3;
	Node.FixupLayerPins();
	// A saved node that had one layer: the pins of layers 1 and 2 go.
	Node.NumLayerPins = 1;
	// The count was written without FixupLayerPins, so the node still holds three layers of pins
	// here, and PostSerialize alone has to bring them down to one.
	Node.PostSerialize();
	EXPECT_EQ(GetPinNames(Node), ExpectedPinNames(1));
	// The other direction: from one layer up to two, with the missing pins added and the existing
	// ones not doubled.
	Node.NumLayerPins = 2;
	Node.PostSerialize();
	EXPECT_EQ(GetPinNames(Node), ExpectedPinNames(2));

	// A copy keeps the layer pins.
	FVoxelNode_ScatterMesh Copy = Node;
	EXPECT_EQ(GetPinNames(Copy), ExpectedPinNames(2));
	EXPECT_EQ(Copy.LayerPins.Num(), 2);
}

TEST(VoxelScatterNodeTest, ScatterNodesAreSinksAndOnlyConcreteNodesMakeRuntimes)
{
	const FVoxelNode_ScatterBase Base;
	const FVoxelNode_ScatterMesh Mesh;
	// The runtime test below finds its node through StructToQueryableNodes, which is where being
	// queryable matters.
	EXPECT_TRUE(Base.IsQueryable());
	EXPECT_TRUE(Mesh.IsQueryable());
	// The base has no runtime of its own and returns null, so callers have to check the result.
	EXPECT_FALSE(Base.MakeRuntime());
	const TSharedPtr<FVoxelScatterNodeRuntime> Runtime = Mesh.MakeRuntime();
	ASSERT_TRUE(Runtime);
	// Each call makes a new runtime. The first one is still held here, so the second cannot get
	// the same address by reuse.
	EXPECT_NE(Runtime, Mesh.MakeRuntime());
	EXPECT_TRUE(FVoxelNode_ScatterMesh::StaticStruct()->IsChildOf(FVoxelNode_ScatterBase::StaticStruct()));
}

namespace
{
	class VoxelScatterNodeRuntimeTest : public FVoxelWorldActorTest
	{
	};
}

// Builds a graph with one scatter node, compiles it, finds the node by its base struct and
// initializes a recording runtime from it. Expected is 100 times the pin's value: 0.32 becomes 32.
TEST_F(VoxelScatterNodeRuntimeTest, InitializeReadsNameAndChunkSizeInWorldUnits)
{
	struct FCase
	{
		float ChunkSize;
		float Expected;
	};
	const TSharedRef<const FVoxelWorldConfig> Config = MakeShared<const FVoxelWorldConfig>(*World, *Actor);
	const TSharedRef<FVoxelState> State = MakeShared<FVoxelState>(Config, FVoxelLayers::Empty(), nullptr);
	// A plain pointer obtained from State, which therefore stays in scope for as long as the
	// runtimes below use the subsystem.
	FVoxelScatterSubsystem* Subsystem = State->FindSubsystem<FVoxelScatterSubsystem>();
	ASSERT_TRUE(Subsystem);

	// A chunk size of 0 is passed on as 0, neither raised to a minimum nor kept from reaching
	// InitializeFromGraph.
	for (const FCase Case : {FCase{1.f, 100.f}, FCase{0.32f, 32.f}, FCase{0.f, 0.f}})
	{
		SCOPED_TRACE(Case.ChunkSize);
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& SerializedNode = Builder.AddNode<FVoxelNode_ScatterMesh>("Scatter");
		FVoxelNode_ScatterMesh& MeshNode = SerializedNode.VoxelNode.Get<FVoxelNode_ScatterMesh>();
		MeshNode.NumLayerPins = 2;
		MeshNode.FixupLayerPins();
		// The order counts: the fixup creates the layer pins on the node, StorePins brings them
		// into the serialized node, and only then can Builder.Input find them by name.
		FVoxelSerializedGraphBuilder::StorePins(SerializedNode);
		// Numbers 1 and 2 are "NumChunks_0" and "NumChunks_1", so layer 0 gets 3 and layer 1 gets
		// 5.
		Builder.Input("Scatter", FName(TEXT("NumChunks"), 1)).DefaultValue = FVoxelPinValue::Make(3);
		Builder.Input("Scatter", FName(TEXT("NumChunks"), 2)).DefaultValue = FVoxelPinValue::Make(5);
		Builder.Input("Scatter", "Name").DefaultValue = FVoxelPinValue::Make(FName(TEXT("Trees")));
		Builder.Input("Scatter", "ChunkSize").DefaultValue = FVoxelPinValue::Make(Case.ChunkSize);
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		// Comes after the last default value is set and before the environment is created, since
		// the environment compiles what the graph holds at that moment.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;

		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(FVoxelObjectPtr(Graph), *Graph, FVoxelParameterOverrides(), FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelCompiledTerminalGraph* const* Compiled = Environment->CompiledGraph->GuidToCompiledTerminalGraph.Find(Graph->GetMainTerminalGraph().GetGuid());
		// Find returns a pointer to the map's value, which is itself a pointer, so both levels are
		// checked before use.
		ASSERT_TRUE(Compiled && *Compiled);
		// Looked up by the base struct although the graph holds a mesh node: queryable nodes are
		// listed under their parent type too, so one lookup serves every scatter node type.
		const TArray<const FVoxelNode*>* Nodes = (*Compiled)->StructToQueryableNodes.Find(FVoxelNode_ScatterBase::StaticStruct());
		ASSERT_TRUE(Nodes);
		ASSERT_EQ(Nodes->Num(), 1);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelNode_ScatterBase::StaticStruct(), Environment, &Graph->GetMainTerminalGraph(), (*Nodes)[0]);
		ASSERT_TRUE(Evaluator.IsValid());

		// The key pairs the actor with the node's guid, which tells apart several scatter nodes on
		// the same actor.
		const FVoxelScatterNodeKey Key{FVoxelObjectPtr(Actor), (*Nodes)[0]->NodeGuid};
		const TSharedRef<FVoxelScatterTestNodeRuntime> Runtime = MakeShared<FVoxelScatterTestNodeRuntime>();
		Runtime->Initialize(*Subsystem, Key, Evaluator);
		EXPECT_EQ(Runtime->Key, Key);
		EXPECT_EQ(Runtime->Evaluator.Node, Evaluator.Node);
		EXPECT_EQ(Runtime->Name, FName(TEXT("Trees")));
		EXPECT_EQ(Runtime->ChunkSize, Case.Expected);
		EXPECT_EQ(Runtime->NumInitializeFromGraph, 1);
		// The size stored on the runtime and the one handed to InitializeFromGraph have to agree,
		// both already scaled.
		EXPECT_EQ(Runtime->ChunkSizeGiven, Case.Expected);
		EXPECT_EQ(Runtime->NumChunks, TArray<int32>({3, 5}));
		// Initialize leaves a tracker behind for what it read. Nothing has changed since, so it
		// must not be invalidated yet.
		ASSERT_TRUE(Runtime->DependencyTracker);
		EXPECT_FALSE(Runtime->DependencyTracker->IsInvalidated());
	}
}
