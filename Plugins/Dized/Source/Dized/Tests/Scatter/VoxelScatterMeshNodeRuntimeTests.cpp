/*
 * Drives the scatter mesh runtime from graph to components: a points node fed from static fields
 * is linked to a ScatterMesh node, the graph is compiled, and the runtime made from it turns
 * points into instance groups on compute and into instanced components on render. Some tests run
 * both stages by hand on one chunk of their own; others let the runtime choose chunks around
 * invoker positions and check its render and destroy queues. The last ones chain whole states to
 * see which runtimes and cached points survive. Points must be set before a compute, and a compute
 * must finish before its render.
 */
#include "VoxelScatterMeshTestTypes.h"
#include "Scatter/VoxelScatterMeshNodeRuntime.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterManager.h"
#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Scatter/VoxelPointSet.h"
#include "Startup/DizedNames.h"
#include "World/VoxelState.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"
#include "World/VoxelWorldActorTest.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Engine/StaticMesh.h"
#include "Graph/VoxelGraph.h"
#include "HAL/PlatformTime.h"
#include "Render/VoxelDebugDrawer.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "HAL/IConsoleManager.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"
#include "TestGameThread.h"
#include <gtest/gtest.h>

// Static because the graph compiler makes the node instance that runs, so a test has no instance
// of its own to fill. They outlive a test, which is why the fixture resets them.
TSharedPtr<const FVoxelPointSet> FVoxelScatterMeshTestNode_Points::Points;
TSharedPtr<FVoxelDependency> FVoxelScatterMeshTestNode_Points::Dependency;
// Atomic, since chunks are computed by background tasks that can run this node at the same time.
std::atomic<int32> FVoxelScatterMeshTestNode_Points::NumComputes = 0;

// Hands the test's points to the graph. It reads the static fields on each call, so a test can
// swap Points between two computes without building the graph again.
void FVoxelScatterMeshTestNode_Points::Compute(FVoxelGraphQuery& Query) const
{
	// No slot means that nothing reads the output. Returning before the counter keeps NumComputes
	// to the calls that really produced points.
	if (OutPin.ValueSlotIndex == -1)
	{
		return;
	}
	NumComputes++;
	const FVoxelGraphParameters::FPointSetChunkBounds* Bounds = Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
	// Registers the bounds of the chunk being computed along with the dependency, so that
	// InvalidateBox reaches the chunks its box touches and not the rest.
	if (Dependency && Bounds)
	{
		Query.Context.DependencyCollector.AddDependency(*Dependency, Bounds->ChunkBounds);
	}
	// Without points the result is an empty set with no attributes at all, not a null value. The
	// test of incomplete point sets uses this as its first case.
	const TSharedRef<const FVoxelPointSet> Result = Points ? Points.ToSharedRef() : FVoxelPointSet::Create();
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Result.Get());
	Value.SetType(OutPin.Type);
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}

namespace
{
	using FRuntime = FVoxelScatterMeshNodeRuntime;

	// Copies the values into a typed buffer of the same length. An array of one entry gives a
	// buffer of one value, which the tests use as a constant that holds for every point.
	template <typename BufferType, typename T>
	TSharedRef<BufferType> MakeTerminal(const TArray<T>& Values)
	{
		const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Points at Positions; Meshes[i] is point i's mesh (one entry: every point's).
	TSharedRef<FVoxelPointSet> MakePoints(const TArray<FVector>& Positions, const TArray<UStaticMesh*>& Meshes)
	{
		const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
		Points->SetNum(Positions.Num());
		const TSharedRef<FVoxelDoubleVectorBuffer> PositionBuffer = MakeShared<FVoxelDoubleVectorBuffer>();
		PositionBuffer->X.Allocate(Positions.Num());
		PositionBuffer->Y.Allocate(Positions.Num());
		PositionBuffer->Z.Allocate(Positions.Num());
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			PositionBuffer->X.Edit(Index) = Positions[Index].X;
			PositionBuffer->Y.Edit(Index) = Positions[Index].Y;
			PositionBuffer->Z.Edit(Index) = Positions[Index].Z;
		}
		TArray<FVoxelGraphStaticMesh> MeshValues;
		for (UStaticMesh* Mesh : Meshes)
		{
			MeshValues.Add(FVoxelGraphStaticMesh{FVoxelObjectPtr(Mesh)});
		}
		Points->Add(DizedNames::Point_Position, PositionBuffer);
		Points->Add(DizedNames::Point_Mesh, MakeTerminal<FVoxelGraphStaticMeshBuffer>(MeshValues));
		return Points;
	}

	// Count points along X inside chunk (1, 0, 0) of a 100 unit chunk size, 0.09 apart.
	TArray<FVector> PositionsInChunk(const int32 Count)
	{
		TArray<FVector> Positions;
		for (int32 Index = 0; Index < Count; Index++)
		{
			// The spacing is 90 / Count, so 1000 points lie 0.09 apart and 4 points lie at 55,
			// 77.5, 100 and 122.5. X starts at 55 and stays below 145, inside the chunk's 50 to
			// 150, whatever the count.
			Positions.Add(FVector(55.0 + Index * (90.0 / Count), 10.0, -20.0));
		}
		return Positions;
	}

	// Holds what a runtime needs without a running voxel world: a state with its subsystem, a
	// world runtime to take components from, and a consumer that collects messages. A test calls
	// Build, sets the static points, then uses Compute for one loose chunk or RunCompute for the
	// runtime's own set of chunks.
	class VoxelScatterMeshTest : public FVoxelWorldActorTest
	{
	protected:
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;
		TSharedPtr<FVoxelState> State;
		// Belongs to State, so it has to be looked up again whenever State is replaced.
		FVoxelScatterSubsystem* Subsystem = nullptr;
		TSharedPtr<FVoxelWorldRuntime> WorldRuntime;
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		TSharedPtr<FRuntime> Runtime;
		UStaticMesh* MeshA = nullptr;
		UStaticMesh* MeshB = nullptr;
		// What the last Build made the runtime from.
		FVoxelNodeEvaluator LastEvaluator;
		FVoxelScatterNodeKey LastKey;

		void SetUp() override
		{
			FVoxelWorldActorTest::SetUp();
			// The callback writes to Messages through this, so the consumer has to go before the
			// fixture does; TearDown resets it explicitly.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
			State = MakeShared<FVoxelState>(MakeShared<const FVoxelWorldConfig>(*World, *Actor), FVoxelLayers::Empty(), nullptr);
			Subsystem = State->FindSubsystem<FVoxelScatterSubsystem>();
			ASSERT_TRUE(Subsystem);
			// This state has no previous one to take a cache manager from, so one is supplied if
			// it is still unset.
			if (!Subsystem->CacheManager)
			{
				Subsystem->CacheManager = FVoxelScatterCacheManager::Create();
			}
			WorldRuntime = MakeShared<FVoxelWorldRuntime>(*Actor);
			MeshA = NewObject<UStaticMesh>(GetTransientPackage(), TEXT("MeshA"));
			MeshB = NewObject<UStaticMesh>(GetTransientPackage(), TEXT("MeshB"));
			// Clears what an earlier test left in the static fields, including its count of
			// computes.
			FVoxelScatterMeshTestNode_Points::Points.Reset();
			FVoxelScatterMeshTestNode_Points::Dependency.Reset();
			FVoxelScatterMeshTestNode_Points::NumComputes = 0;
		}
		void TearDown() override
		{
			// Destroy needs the world runtime, so it comes before that is reset. Either pointer
			// can still be null here when an assertion stopped the setup or Build early.
			if (Runtime && WorldRuntime)
			{
				Runtime->Destroy(*WorldRuntime);
			}
			Runtime.Reset();
			FVoxelScatterMeshTestNode_Points::Points.Reset();
			FVoxelScatterMeshTestNode_Points::Dependency.Reset();
			// State and world runtime are released before the base class tears down the world and
			// actor they were made from.
			State.Reset();
			WorldRuntime.Reset();
			Consumer.Reset();
			FVoxelWorldActorTest::TearDown();
		}

		// The world's next state, after an invalidation: trackers made in the old one would match
		// the change at once.
		void NewState()
		{
			// Held here before State is replaced, because the subsystem it is read from belongs to
			// the old state. Handing it on keeps the cached points across the change.
			const TSharedPtr<FVoxelScatterCacheManager> Cache = Subsystem->CacheManager;
			State = MakeShared<FVoxelState>(MakeShared<const FVoxelWorldConfig>(*World, *Actor), FVoxelLayers::Empty(), nullptr);
			Subsystem = State->FindSubsystem<FVoxelScatterSubsystem>();
			Subsystem->CacheManager = Cache;
		}

		// Points -> ScatterMesh (one layer at ChunkSize 1 m, NumChunks given); Configure edits the node.
		void Build(const int32 NumChunks = 1, TFunction<void(FVoxelNode_ScatterMesh&)> Configure = nullptr, const float ChunkSize = 1.f)
		{
			FVoxelSerializedGraphBuilder Builder;
			FVoxelNode_ScatterMesh& Node = Builder.AddNode<FVoxelNode_ScatterMesh>("Scatter").VoxelNode.Get<FVoxelNode_ScatterMesh>();
			if (Configure)
			{
				Configure(Node);
				// Configure may have changed settings that the pins depend on. The pins are
				// brought up to date and stored in the serialized node before the link and the
				// default values below refer to them.
				Node.FixupLayerPins();
				FVoxelSerializedGraphBuilder::StorePins(Builder.Graph.NodeNameToNode.FindChecked("Scatter"));
			}
			Builder.AddNode<FVoxelScatterMeshTestNode_Points>("Points");
			Builder.Link("Points", "Out", "Scatter", "Points_0");
			Builder.Input("Scatter", "ChunkSize").DefaultValue = FVoxelPinValue::Make(ChunkSize);
			Builder.Input("Scatter", "NumChunks_0").DefaultValue = FVoxelPinValue::Make(NumChunks);

			UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			// The graph has to be in place before the environment is created, since that is where
			// the compiled graph read below comes from.
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
			ASSERT_TRUE(Environment);
			const FVoxelCompiledTerminalGraph* const* Compiled = Environment->CompiledGraph->GuidToCompiledTerminalGraph.Find(Graph->GetMainTerminalGraph().GetGuid());
			ASSERT_TRUE(Compiled && *Compiled);
			const FVoxelNode* ScatterNode = nullptr;
			for (const TSharedPtr<FVoxelNode>& CompiledNode : (*Compiled)->Nodes)
			{
				// Looks for the node by its struct type. The compiled graph has its own node
				// objects, so the Node reference from the builder cannot be used for the
				// evaluator.
				ScatterNode = CompiledNode->GetStruct() == FVoxelNode_ScatterMesh::StaticStruct() ? CompiledNode.Get() : ScatterNode;
			}
			ASSERT_TRUE(ScatterNode);
			const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelNode_ScatterMesh::StaticStruct(), Environment.ToSharedRef(), nullptr, ScatterNode);
			ASSERT_TRUE(Evaluator.IsValid());

			LastEvaluator = Evaluator;
			Runtime = StaticCastSharedPtr<FRuntime>(Evaluator.GetNode<FVoxelNode_ScatterMesh>().MakeRuntime());
			ASSERT_TRUE(Runtime);
			LastKey.Actor = FVoxelObjectPtr(Actor);
			// Taken from the compiled node, so the key matches the node that the evaluator points
			// to.
			LastKey.NodeGuid = ScatterNode->NodeGuid;
			// Chunk size and chunk count are checked in here, so their messages already exist when
			// Build returns, before any compute.
			Runtime->Initialize(*Subsystem, LastKey, Evaluator);
		}

		// Computes one chunk at once, on the calling thread. The chunk is never added to the
		// runtime's Chunks, so its queues stay untouched and the caller renders the chunk itself.
		// The default key is off the origin, so that a position wrongly left relative to the world
		// would show.
		TSharedRef<FRuntime::FChunk> Compute(const FIntVector& Key = FIntVector(1, 0, 0)) const
		{
			const TSharedRef<FRuntime::FChunk> Chunk = MakeShared<FRuntime::FChunk>(Key, 0);
			Runtime->ComputeChunk(*Subsystem, *Chunk);
			return Chunk;
		}
		// Counts what a compute produced. It is of use only before RenderChunk, which empties the
		// groups.
		int32 NumInstances(const FRuntime::FChunk& Chunk) const
		{
			int32 Num = 0;
			for (const auto& Element : Chunk.InstanceGroups)
			{
				Num += Element.Value->Transforms.Num();
			}
			return Num;
		}
		// Keeps the order of the chunk's list. An entry is null where the pointer no longer
		// resolves or names another type of component.
		TArray<UInstancedStaticMeshComponent*> Components(const FRuntime::FChunk& Chunk) const
		{
			TArray<UInstancedStaticMeshComponent*> Result;
			for (const FVoxelObjectPtr& Pointer : Chunk.Components)
			{
				Result.Add(Cast<UInstancedStaticMeshComponent>(Pointer.Resolve()));
			}
			return Result;
		}
		int32 CountMessages(const TCHAR* Text) const
		{
			return Messages.FilterByPredicate([&](const FString& Message) { return Message.Contains(Text); }).Num();
		}

		// Compute on a context of its own, waiting for every chunk task.
		void RunCompute(const TArray<FVector>& Positions, const TSharedPtr<FVoxelDebugDrawQueue>& DebugDrawQueue = nullptr) const
		{
			const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(TEXT("ScatterMeshTest"));
			// Set before the compute starts, so that the tasks it launches find the queue on their
			// context.
			Context->DebugDrawQueue = DebugDrawQueue;
			{
				// Makes this context the current one while Compute launches its tasks, so that the
				// flush below waits for them.
				FVoxelTaskContextScope Scope(*Context);
				Runtime->Compute(*Subsystem, MakeShared<const TArray<FVector>>(Positions));
			}
			Context->FlushAllTasks();
		}
	};
}

TEST_F(VoxelScatterMeshTest, TwoMeshesGiveTwoComponentsPlacedRelativeToTheChunkCentre)
{
	Build();
	const TArray<FVector> Positions = PositionsInChunk(1000);
	TArray<UStaticMesh*> Meshes;
	for (int32 Index = 0; Index < Positions.Num(); Index++)
	{
		// Even points get MeshA and odd ones MeshB, 500 of each in 1000.
		Meshes.Add(Index % 2 ? MeshB : MeshA);
	}
	FVoxelScatterMeshTestNode_Points::Points = MakePoints(Positions, Meshes);

	const TSharedRef<FRuntime::FChunk> Chunk = Compute();
	ASSERT_EQ(Chunk->InstanceGroups.Num(), 2);
	EXPECT_TRUE(Chunk->DependencyTracker);
	for (const auto& Element : Chunk->InstanceGroups)
	{
		EXPECT_EQ(Element.Value->Transforms.Num(), 500);
		EXPECT_EQ(Element.Value->ComponentClass, UInstancedStaticMeshComponent::StaticClass());
	}
	// Groups come in the order in which their first point appears, so MeshA is first. Its second
	// transform is point 2, at X 55.18, which is -44.82 from the chunk centre at 100.
	const FRuntime::FInstanceGroup& First = *Chunk->InstanceGroups.begin()->Value;
	EXPECT_EQ(First.StaticMesh, FVoxelObjectPtr(MeshA));
	EXPECT_EQ(First.Transforms[1].GetTranslation(), Positions[2] - FVector(100, 0, 0));

	// Rendering moves the groups into components and leaves the chunk without them.
	Runtime->RenderChunk(*WorldRuntime, *Chunk);
	EXPECT_EQ(Chunk->InstanceGroups.Num(), 0);
	const TArray<UInstancedStaticMeshComponent*> Rendered = Components(*Chunk);
	ASSERT_EQ(Rendered.Num(), 2);
	for (int32 Index = 0; Index < 2; Index++)
	{
		UInstancedStaticMeshComponent* Component = Rendered[Index];
		ASSERT_TRUE(Component);
		EXPECT_EQ(Component->GetStaticMesh(), Index == 0 ? MeshA : MeshB);
		EXPECT_EQ(Component->GetInstanceCount(), 500);
		EXPECT_EQ(Component->GetComponentLocation(), FVector(100, 0, 0));
		EXPECT_TRUE(Component->bHasPerInstanceHitProxies);
		// One navigation update for the whole batch of 500 instances, not one for each.
		EXPECT_EQ(Component->NumNavigationUpdates, 1);
		FTransform World;
		ASSERT_TRUE(Component->GetInstanceTransform(3, World, true));
		// Instance 3 is point 6 in the MeshA component and point 7 in the MeshB one. Adding the
		// component's location back must give the original position, hence the tight tolerance.
		EXPECT_TRUE(World.GetTranslation().Equals(Positions[2 * 3 + Index], 1e-9));
	}
}

TEST_F(VoxelScatterMeshTest, NeighbourPointsAreNotInstanced)
{
	struct FCase
	{
		const TCHAR* Name;
		TArray<bool> IsNeighbor;
		int32 Expected;
	};
	TArray<bool> TenOfHundred;
	TArray<bool> AllOfHundred;
	for (int32 Index = 0; Index < 100; Index++)
	{
		// True for 3, 13 and so on up to 93: ten points of the hundred.
		TenOfHundred.Add(Index % 10 == 3);
		AllOfHundred.Add(true);
	}
	// The two constant cases store a single value for a hundred points, which must count for all
	// of them and not just for the first.
	const FCase Cases[] = {
		{TEXT("10 of 100"), TenOfHundred, 90},
		{TEXT("constant true"), {true}, 0},
		{TEXT("constant false"), {false}, 100},
		{TEXT("all true"), AllOfHundred, 0},
	};
	Build();
	for (const FCase& Case : Cases)
	{
		const TSharedRef<FVoxelPointSet> Points = MakePoints(PositionsInChunk(100), {MeshA});
		Points->Add(DizedNames::Point_IsNeighbor, MakeTerminal<FVoxelBoolBuffer>(Case.IsNeighbor));
		FVoxelScatterMeshTestNode_Points::Points = Points;
		EXPECT_EQ(NumInstances(*Compute()), Case.Expected) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST_F(VoxelScatterMeshTest, MissingCustomDataAttributesWarnAndWriteZero)
{
	// Two attributes are asked for, but the point set below provides only A.
	Build(1, [](FVoxelNode_ScatterMesh& Node) { Node.PerInstanceDataAttributes = {TEXT("A"), TEXT("B")}; });
	const TSharedRef<FVoxelPointSet> Points = MakePoints(PositionsInChunk(4), {MeshA});
	Points->Add(TEXT("A"), MakeTerminal<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f, 4.f}));
	FVoxelScatterMeshTestNode_Points::Points = Points;

	const TSharedRef<FRuntime::FChunk> Chunk = Compute();
	// Reported once for the chunk, though four points lack the value.
	EXPECT_EQ(CountMessages(TEXT("Failed to find Per Instance Custom Data Attribute B")), 1) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	EXPECT_EQ(CountMessages(TEXT("Attribute A")), 0);
	// The missing attribute keeps its place in the layout. Dropping it would shift the floats that
	// a material reads by index.
	EXPECT_EQ(Chunk->NumCustomDataFloats, 2);
	ASSERT_EQ(Chunk->InstanceGroups.Num(), 1);
	// The values are interleaved by instance, A then B, so the stride is 2: instance 2 takes
	// floats 4 and 5, which are 3 and 0.
	EXPECT_EQ(Chunk->InstanceGroups.begin()->Value->CustomData, (TArray<float>{1.f, 0.f, 2.f, 0.f, 3.f, 0.f, 4.f, 0.f}));

	Runtime->RenderChunk(*WorldRuntime, *Chunk);
	const TArray<UInstancedStaticMeshComponent*> Rendered = Components(*Chunk);
	ASSERT_EQ(Rendered.Num(), 1);
	EXPECT_EQ(Rendered[0]->NumCustomDataFloats, 2);
	EXPECT_EQ(Rendered[0]->PerInstanceSMCustomData, (TArray<float>{1.f, 0.f, 2.f, 0.f, 3.f, 0.f, 4.f, 0.f}));
}

TEST_F(VoxelScatterMeshTest, PropertyOverridesReachTheirComponents)
{
	// Maps a property of the component to the name of the point attribute that supplies its value.
	Build(1, [](FVoxelNode_ScatterMesh& Node) { Node.SpawnedComponentPropertyOverrides.Add(TEXT("CastShadow"), TEXT("Shadow")); });

	// A constant reaches the components of both meshes.
	{
		const TSharedRef<FVoxelPointSet> Points = MakePoints(PositionsInChunk(4), {MeshA, MeshB, MeshA, MeshB});
		Points->Add(TEXT("Shadow"), MakeTerminal<FVoxelBoolBuffer>(TArray<bool>{false}));
		FVoxelScatterMeshTestNode_Points::Points = Points;
		const TSharedRef<FRuntime::FChunk> Chunk = Compute();
		// A constant is kept once on the chunk and takes no part in grouping, so the two
		// components below are due to the two meshes alone.
		EXPECT_EQ(Chunk->ConstantPropertyOverrides.Num(), 1);
		Runtime->RenderChunk(*WorldRuntime, *Chunk);
		const TArray<UInstancedStaticMeshComponent*> Rendered = Components(*Chunk);
		ASSERT_EQ(Rendered.Num(), 2);
		EXPECT_FALSE(Rendered[0]->CastShadow);
		EXPECT_FALSE(Rendered[1]->CastShadow);
	}
	// A varying one splits one mesh's points by value.
	{
		const TSharedRef<FVoxelPointSet> Points = MakePoints(PositionsInChunk(4), {MeshA});
		// Points 0 and 3 are true, 1 and 2 false, so one mesh gives two groups of two. The true
		// group comes first because point 0 opens it.
		Points->Add(TEXT("Shadow"), MakeTerminal<FVoxelBoolBuffer>(TArray<bool>{true, false, false, true}));
		FVoxelScatterMeshTestNode_Points::Points = Points;
		const TSharedRef<FRuntime::FChunk> Chunk = Compute();
		EXPECT_EQ(Chunk->ConstantPropertyOverrides.Num(), 0);
		Runtime->RenderChunk(*WorldRuntime, *Chunk);
		const TArray<UInstancedStaticMeshComponent*> Rendered = Components(*Chunk);
		ASSERT_EQ(Rendered.Num(), 2);
		EXPECT_TRUE(Rendered[0]->CastShadow);
		EXPECT_EQ(Rendered[0]->GetInstanceCount(), 2);
		EXPECT_FALSE(Rendered[1]->CastShadow);
		EXPECT_EQ(Rendered[1]->GetInstanceCount(), 2);
	}
}

TEST_F(VoxelScatterMeshTest, PointsWithNonFiniteTransformsAreDropped)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const float NaNf = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		const TCHAR* Name;
		FVector Position;
		FVector4f Rotation;
		FVector3f Scale;
	};
	// Each case spoils one component of one attribute and leaves the rest valid, so the point can
	// be dropped for that reason alone.
	const FCase Cases[] = {
		{TEXT("NaN scale"), FVector(60, 0, 0), FVector4f(0, 0, 0, 1), FVector3f(1, NaNf, 1)},
		{TEXT("infinite scale"), FVector(60, 0, 0), FVector4f(0, 0, 0, 1), FVector3f(Inf, 1, 1)},
		{TEXT("NaN rotation"), FVector(60, 0, 0), FVector4f(0, 0, NaNf, 1), FVector3f(1, 1, 1)},
		{TEXT("NaN position"), FVector(NaN, 0, 0), FVector4f(0, 0, 0, 1), FVector3f(1, 1, 1)},
	};
	Build();
	for (const FCase& Case : Cases)
	{
		// The good point comes first and the spoiled one second, so a whole point set that was
		// thrown away would fail the count of 1.
		TArray<FVector> Positions = {FVector(70, 0, 0), Case.Position};
		const TSharedRef<FVoxelPointSet> Points = MakePoints(Positions, {MeshA});
		const TSharedRef<FVoxelQuaternionBuffer> Rotations = MakeShared<FVoxelQuaternionBuffer>();
		Rotations->X = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{0.f, Case.Rotation.X});
		Rotations->Y = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{0.f, Case.Rotation.Y});
		Rotations->Z = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{0.f, Case.Rotation.Z});
		Rotations->W = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{1.f, Case.Rotation.W});
		const TSharedRef<FVoxelVectorBuffer> Scales = MakeShared<FVoxelVectorBuffer>();
		// The good point has scale 2, which no case uses, so the scale of the remaining instance
		// tells which point it is.
		Scales->X = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{2.f, Case.Scale.X});
		Scales->Y = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{2.f, Case.Scale.Y});
		Scales->Z = *MakeTerminal<FVoxelFloatBuffer>(TArray<float>{2.f, Case.Scale.Z});
		Points->Add(DizedNames::Point_Rotation, Rotations);
		Points->Add(DizedNames::Point_Scale, Scales);
		FVoxelScatterMeshTestNode_Points::Points = Points;

		const TSharedRef<FRuntime::FChunk> Chunk = Compute();
		ASSERT_EQ(NumInstances(*Chunk), 1) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Chunk->InstanceGroups.begin()->Value->Transforms[0].GetScale3D(), FVector(2, 2, 2)) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST_F(VoxelScatterMeshTest, InvalidComponentClassesSkipOnlyTheirGroup)
{
	// The component class is read for each point from the attribute named here.
	Build(1, [](FVoxelNode_ScatterMesh& Node) { Node.ComponentTypeAttributeOverride = TEXT("Class"); });
	struct FCase
	{
		const TCHAR* Name;
		UClass* Class;
	};
	// The second class is a real component class, but it is the parent of the instanced one and so
	// cannot hold instances.
	const FCase Cases[] = {
		{TEXT("no class"), nullptr},
		{TEXT("a static mesh component"), UStaticMeshComponent::StaticClass()},
	};
	for (const FCase& Case : Cases)
	{
		// Each case counts its own messages, so those of the case before must go.
		Messages.Reset();
		const TSharedRef<FVoxelPointSet> Points = MakePoints(PositionsInChunk(4), {MeshA});
		// Points 0 and 2 get the class of the case, points 1 and 3 the valid one.
		Points->Add(TEXT("Class"), MakeTerminal<FVoxelClassBuffer>(TArray<UClass*>{Case.Class, UInstancedStaticMeshComponent::StaticClass(), Case.Class, UInstancedStaticMeshComponent::StaticClass()}));
		FVoxelScatterMeshTestNode_Points::Points = Points;

		const TSharedRef<FRuntime::FChunk> Chunk = Compute();
		// Computing groups by class without judging it. The bad class is turned down only when its
		// group is rendered, so both groups exist here.
		EXPECT_EQ(Chunk->InstanceGroups.Num(), 2) << TCHAR_TO_UTF8(Case.Name);
		Runtime->RenderChunk(*WorldRuntime, *Chunk);
		// One message for the group, not one for each of its two points.
		EXPECT_EQ(CountMessages(TEXT("Passed component is not valid")), 1) << TCHAR_TO_UTF8(Case.Name) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
		const TArray<UInstancedStaticMeshComponent*> Rendered = Components(*Chunk);
		ASSERT_EQ(Rendered.Num(), 1) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Rendered[0]->GetInstanceCount(), 2);
	}
}

TEST_F(VoxelScatterMeshTest, PointSetsWithoutMeshOrPositionGiveNothing)
{
	Build();
	const TArray<FVector> Positions = PositionsInChunk(3);
	TSharedRef<FVoxelPointSet> NoMesh = MakePoints(Positions, {MeshA});
	NoMesh->Attributes.Remove(DizedNames::Point_Mesh);
	TSharedRef<FVoxelPointSet> NoPosition = MakePoints(Positions, {MeshA});
	NoPosition->Attributes.Remove(DizedNames::Point_Position);
	// A float "Position" is not the double vector buffer instances need.
	TSharedRef<FVoxelPointSet> WrongType = MakePoints(Positions, {MeshA});
	WrongType->Add(DizedNames::Point_Position, MakeTerminal<FVoxelFloatBuffer>(TArray<float>{1.f}));
	for (const TSharedPtr<const FVoxelPointSet>& Points : {TSharedPtr<const FVoxelPointSet>(), TSharedPtr<const FVoxelPointSet>(NoMesh), TSharedPtr<const FVoxelPointSet>(NoPosition), TSharedPtr<const FVoxelPointSet>(WrongType)})
	{
		FVoxelScatterMeshTestNode_Points::Points = Points;
		const TSharedRef<FRuntime::FChunk> Chunk = Compute();
		EXPECT_EQ(Chunk->InstanceGroups.Num(), 0);
		// A chunk without instances still needs its tracker; otherwise a later change of its
		// inputs could not cause it to be computed again.
		EXPECT_TRUE(Chunk->DependencyTracker);
	}
	// Incomplete point sets are a normal input here and must not flood the user with messages.
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
}

TEST_F(VoxelScatterMeshTest, ChunksFollowTheInvokersAndInvalidatedOnesAreReplaced)
{
	// Set before the first compute, since a chunk registers the dependency only while it is
	// computed.
	FVoxelScatterMeshTestNode_Points::Dependency = FVoxelDependency::Create(TEXT("ScatterMeshTestPoints"));
	Build(1);
	FVoxelScatterMeshTestNode_Points::Points = MakePoints({FVector(0, 0, 0)}, {MeshA});

	RunCompute({FVector(0, 0, 0)});
	// One invoker with NumChunks 1 wants 19 chunks. Each is computed even if it holds no new
	// points, then waits in ChunksToRender until Render empties that list.
	EXPECT_EQ(Runtime->Chunks.Num(), 19);
	EXPECT_EQ(Runtime->ChunksToRender.Num(), 19);
	Runtime->Render(*WorldRuntime);
	EXPECT_EQ(Runtime->ChunksToRender.Num(), 0);
	const TSharedPtr<FRuntime::FChunk> Centre = Runtime->Chunks.FindRef(FIntVector(0, 0, 0));
	ASSERT_TRUE(Centre);
	// The stub returns the same single point for every chunk, so each chunk gets one component.
	ASSERT_EQ(Centre->Components.Num(), 1);
	UInstancedStaticMeshComponent* OldComponent = Components(*Centre)[0];

	// No invokers: everything stays.
	RunCompute({});
	EXPECT_EQ(Runtime->Chunks.Num(), 19);
	EXPECT_EQ(Runtime->ChunksToRender.Num(), 0);
	EXPECT_EQ(Runtime->ChunksToDestroy.Num(), 0);

	// Invalidate the centre chunk only.
	FVoxelScatterMeshTestNode_Points::Dependency->InvalidateBox(FVoxelBox(FVector(-1), FVector(1)));
	NewState();
	// Read before the compute, so that the difference afterwards is the number of chunks computed
	// again.
	const int32 ComputesBefore = FVoxelScatterMeshTestNode_Points::NumComputes;
	IConsoleVariable* DebugInvalidations = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.scatter.DebugInvalidations"));
	ASSERT_TRUE(DebugInvalidations);
	DebugInvalidations->Set(1);
	const TSharedRef<FVoxelDebugDrawQueue> Drawn = FVoxelDebugDrawQueue::Create();
	RunCompute({FVector(0, 0, 0)}, Drawn);
	// Console variables are shared by the whole process, so it is switched off before an assertion
	// can end the test.
	DebugInvalidations->Set(0);
	TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches;
	Drawn->GatherAndExpire(Batches, FPlatformTime::Seconds());
	ASSERT_EQ(Batches.Num(), 1);
	// Twelve lines are the edges of one box, so one chunk was drawn. The check on StartX below
	// places it at the centre, half a chunk of 50 to either side.
	ASSERT_EQ(Batches[0]->Lines.Num(), 12);
	for (const FVoxelDebugLine& Line : Batches[0]->Lines)
	{
		EXPECT_EQ(FColor(Line.R, Line.G, Line.B), FColor(255, 255, 0));
		EXPECT_LE(FMath::Abs(Line.StartX), 50.f);
	}
	// Gone after its second.
	Drawn->GatherAndExpire(Batches, FPlatformTime::Seconds() + 1.5);
	// The gather above may still have handed out the batch it then expired, so the list is emptied
	// and only the next gather counts.
	Batches.Reset();
	Drawn->GatherAndExpire(Batches, FPlatformTime::Seconds() + 2.0);
	EXPECT_EQ(Batches.Num(), 0);
	EXPECT_EQ(Runtime->Chunks.Num(), 19);
	// The replaced chunk is queued for destruction while its successor is queued for rendering, so
	// the number of chunks stays 19 throughout.
	ASSERT_EQ(Runtime->ChunksToRender.Num(), 1);
	ASSERT_EQ(Runtime->ChunksToDestroy.Num(), 1);
	EXPECT_EQ(FVoxelScatterMeshTestNode_Points::NumComputes, ComputesBefore + 1);
	const TSharedPtr<FRuntime::FChunk> NewCentre = Runtime->Chunks.FindRef(FIntVector(0, 0, 0));
	EXPECT_NE(NewCentre, Centre);

	// The new chunk takes a component before the old one goes back to the pool.
	Runtime->Render(*WorldRuntime);
	ASSERT_EQ(NewCentre->Components.Num(), 1);
	EXPECT_NE(Components(*NewCentre)[0], OldComponent);
	// A component in the pool keeps neither instances nor a mesh, so it shows nothing until it is
	// taken again.
	EXPECT_EQ(OldComponent->GetInstanceCount(), 0);
	EXPECT_EQ(OldComponent->GetStaticMesh(), nullptr);
	EXPECT_EQ(Centre->Components.Num(), 0);

	// Moving one chunk on X keeps the overlap and makes only the new ones; nothing was invalidated
	// since the state began.
	RunCompute({FVector(100, 0, 0)}, Drawn);
	Drawn->GatherAndExpire(Batches, FPlatformTime::Seconds());
	EXPECT_EQ(Batches.Num(), 0);
	EXPECT_EQ(Runtime->Chunks.Num(), 19);
	// Ten of the 19 chunks are wanted from both positions and stay as they are; nine go and nine
	// come.
	EXPECT_EQ(Runtime->ChunksToRender.Num(), 9);
	EXPECT_EQ(Runtime->ChunksToDestroy.Num(), 9);
	Runtime->Render(*WorldRuntime);
}

TEST_F(VoxelScatterMeshTest, ChunksStayOnlyWhenTheSameOnesAreWantedInTheSameLayers)
{
	struct FCase
	{
		const char* What;
		TArray<FVector> First;
		TArray<FVector> Second;
		// Moves the centre chunk to another layer between the two computations.
		bool bRelayerCentre;
		int32 ExpectedRender;
		int32 ExpectedDestroy;
	};
	// Positions 1000 apart are ten chunks apart, so their sets share nothing: two invokers want 38
	// chunks, and adding or removing one concerns exactly 19.
	const FCase Cases[] = {
		{"the same invokers", {FVector(0, 0, 0)}, {FVector(0, 0, 0)}, false, 0, 0},
		{"an invoker gone", {FVector(0, 0, 0), FVector(1000, 0, 0)}, {FVector(0, 0, 0)}, false, 0, 19},
		{"an invoker added", {FVector(0, 0, 0)}, {FVector(0, 0, 0), FVector(1000, 0, 0)}, false, 19, 0},
		{"a chunk in another layer", {FVector(0, 0, 0)}, {FVector(0, 0, 0)}, true, 1, 1},
	};
	FVoxelScatterMeshTestNode_Points::Points = MakePoints({FVector(0, 0, 0)}, {MeshA});
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Build(1);
		RunCompute(Case.First);
		Runtime->Render(*WorldRuntime);
		if (Case.bRelayerCentre)
		{
			// Swaps the map entry for a chunk marked as layer 1. Build makes a single layer, so
			// layer 0 is wanted and the key alone must not be enough to keep the chunk.
			Runtime->Chunks.FindChecked(FIntVector(0, 0, 0)) = MakeShared<FRuntime::FChunk>(FIntVector(0, 0, 0), 1);
		}
		RunCompute(Case.Second);
		EXPECT_EQ(Runtime->ChunksToRender.Num(), Case.ExpectedRender);
		EXPECT_EQ(Runtime->ChunksToDestroy.Num(), Case.ExpectedDestroy);
		// The product holds only because the chunk sets of the two invokers do not overlap.
		EXPECT_EQ(Runtime->Chunks.Num(), Case.Second.Num() * 19);
		if (Case.bRelayerCentre)
		{
			EXPECT_EQ(Runtime->Chunks.FindChecked(FIntVector(0, 0, 0))->LayerIndex, 0);
		}
		Runtime->Render(*WorldRuntime);
		// The next Build replaces Runtime, and TearDown destroys only the one that is left. That
		// one is destroyed twice, so Destroy has to accept a second call.
		Runtime->Destroy(*WorldRuntime);
	}
}

TEST_F(VoxelScatterMeshTest, BadChunkSizesAreReportedAndMakeNoChunks)
{
	Build(1, nullptr, -1.f);
	// Reported by Build, since the size is checked on initialization. The compute that follows
	// then finds nothing to make.
	EXPECT_EQ(CountMessages(TEXT("ChunkSize must be a positive finite number")), 1) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	RunCompute({FVector(0, 0, 0)});
	EXPECT_EQ(Runtime->Chunks.Num(), 0);

	Messages.Reset();
	Build(1000);
	EXPECT_EQ(CountMessages(TEXT("more than 64 chunks")), 1);
	// Too large a count is reported and cut down to the limit of 64, whereas a bad size leaves the
	// runtime without chunks.
	EXPECT_EQ(Runtime->Layout.NumChunks, 64);
}

TEST_F(VoxelScatterMeshTest, ConcurrentComputesOfOneRuntimeComputeEachChunkOnce)
{
	Build(2);
	FVoxelScatterMeshTestNode_Points::Points = MakePoints({FVector(0, 0, 0)}, {MeshA});
	// Several states computing the same runtime at once, as when a state takes over runtimes that
	// the previous one still computes: each Compute waits for the one before, and a chunk that
	// several of them dispatch is computed by one task.
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(TEXT("ScatterMeshTest"));
	{
		FVoxelTaskContextScope Scope(*Context);
		for (int32 Index = 0; Index < 4; Index++)
		{
			const FVoxelPromise Promise;
			Dized::AsyncTask(EVoxelTaskThread::Background, [this, Promise]
			{
				// Uses the fixture through this, which holds because the test flushes the context
				// before it ends.
				Runtime->Compute(*Subsystem, MakeShared<const TArray<FVector>>(TArray<FVector>{FVector(0, 0, 0)}));
				// Set only once Compute has returned, so the promise cannot complete while the
				// call is still running.
				Promise.Set();
			});
		}
	}
	Context->FlushAllTasks();

	// Asks the layout for the wanted chunks of the same position, so the expected number follows
	// from the layout and is not written here by hand.
	TVoxelHashMap<FIntVector, int32> Wanted;
	Runtime->Layout.FindWantedChunks({FVector(0, 0, 0)}, Wanted);
	EXPECT_EQ(Runtime->Chunks.Num(), Wanted.Num());
	EXPECT_EQ(Runtime->ChunksToRender.Num(), Wanted.Num());
	// Four computes ran, yet the points node ran once for each chunk. Four times this number would
	// mean that they did not share their chunks.
	EXPECT_EQ(FVoxelScatterMeshTestNode_Points::NumComputes, Wanted.Num());
	for (const auto& Element : Runtime->Chunks)
	{
		EXPECT_TRUE(Element.Value->bComputed);
	}
	Runtime->Render(*WorldRuntime);
	EXPECT_EQ(Runtime->ChunksToRender.Num(), 0);
	for (const auto& Element : Runtime->Chunks)
	{
		// A chunk rendered more than once would hold more than the one component its single point
		// needs.
		EXPECT_EQ(Element.Value->Components.Num(), 1);
	}
}

TEST_F(VoxelScatterMeshTest, ChangingTheChunkCountVariableRefreshesAll)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.scatter.mesh.NumChunks"));
	ASSERT_TRUE(Variable);
	// Bound only past the last assertion, which would leave it bound to the count.
	int32 NumRefreshes = 0;
	const FDelegateHandle Handle = GVoxelOnRefreshAll.AddLambda([&] { NumRefreshes++; });
	const int32 Old = Variable->GetInt();
	// A value that differs from the old one, so this is a real change. Putting the old value back
	// is a change too and refreshes again.
	Variable->Set(Old + 2);
	EXPECT_EQ(NumRefreshes, 1);
	Variable->Set(Old);
	EXPECT_EQ(NumRefreshes, 2);
	// The lambda refers to a local variable, so it must be unbound before the test returns.
	GVoxelOnRefreshAll.Remove(Handle);
}

namespace
{
	// Goes through whole states instead of a runtime on its own. Register puts the node that Build
	// made into the world's list, and each NextState lets a new state pick up its runtimes from
	// the list and from the state before.
	class VoxelScatterSubsystemTest : public VoxelScatterMeshTest
	{
	protected:
		// Keeps each state alive until the test ends, so the subsystem references that NextState
		// returned stay valid.
		TArray<TSharedRef<FVoxelState>> States;

		void TearDown() override
		{
			// A test may have removed the entry already; removing an absent key is allowed. The
			// states are released next, while the world runtime they rendered to still exists.
			FVoxelScatterManager::Get(*World)->RemoveNode(LastKey);
			States.Reset();
			VoxelScatterMeshTest::TearDown();
		}

		// The next state of the chain, complete and rendered.
		FVoxelScatterSubsystem& NextState()
		{
			// The last state becomes the previous one, from which runtimes and cache are taken
			// over. The first of the chain has none.
			const TSharedRef<FVoxelState> Next = MakeShared<FVoxelState>(MakeShared<const FVoxelWorldConfig>(*World, *Actor), FVoxelLayers::Empty(), States.IsEmpty() ? TSharedPtr<FVoxelState>() : TSharedPtr<FVoxelState>(States.Last()));
			// A state finishes only if it is polled, so each turn updates its status while the
			// game thread tasks are pumped. The limit of 60 seconds keeps a stuck state from
			// hanging the run.
			EXPECT_TRUE(FTestGameThread::PumpUntil([&] { Next->UpdateStatus(); return Next->IsComplete(); }, 60.0));
			Next->Render(*WorldRuntime);
			States.Add(Next);
			return *Next->FindSubsystem<FVoxelScatterSubsystem>();
		}
		TSharedPtr<FVoxelScatterNodeRuntime> Find(const FVoxelScatterSubsystem& Scatter) const
		{
			// Gives null when the subsystem has no runtime for the key.
			return Scatter.NodeRuntimes.FindRef(LastKey);
		}
		void Register() const
		{
			FVoxelScatterManager::Get(*World)->AddNode(LastKey, LastEvaluator);
		}
	};
}

TEST_F(VoxelScatterSubsystemTest, RuntimesAreTakenOverUntilTheirEvaluatorChanges)
{
	// Without the camera as an invoker no chunk is wanted, so the test is about the runtimes
	// alone.
	Actor->bUseCameraAsScatterInvoker = false;
	Build();
	Register();

	FVoxelScatterSubsystem& First = NextState();
	const TSharedPtr<FVoxelScatterNodeRuntime> FirstRuntime = Find(First);
	ASSERT_TRUE(FirstRuntime);
	// The node's chunk size is 1 metre, which the runtime holds as 100 units.
	EXPECT_EQ(FirstRuntime->ChunkSize, 100.f);
	ASSERT_TRUE(First.CacheManager);
	const TSharedPtr<FVoxelScatterCacheManager> Cache = First.CacheManager;

	// Something cached for the actor, as a point-cache node would.
	FVoxelDependencyCollector Collector(TEXT("ScatterSubsystemTest"));
	const FGuid CacheNodeGuid = FGuid::NewGuid();
	Cache->Add(LastKey.Actor, CacheNodeGuid, 1, FVoxelScatterChunkIdentity{FIntVector(0, 0, 0), 1.f, 256.f, 0.f}, FVoxelPointSet::Create(), Collector.Finalize(nullptr, [](const FVoxelInvalidationToken&) {}));

	FVoxelScatterSubsystem& Second = NextState();
	EXPECT_EQ(Find(Second), FirstRuntime);
	EXPECT_EQ(Second.CacheManager, Cache);
	// The runtime has moved, not been copied: were it left in the first state too, two states
	// would own the same chunks.
	EXPECT_TRUE(First.NodeRuntimes.IsEmpty());
	EXPECT_TRUE(Second.PreviousNodeRuntimes.IsEmpty());
	EXPECT_EQ(Cache->NumChunks(LastKey.Actor, CacheNodeGuid), 1);

	// The same node in a new environment: a new runtime, and the actor's points are forgotten.
	FVoxelScatterManager::Get(*World)->RemoveNode(LastKey);
	Build();
	Register();
	FVoxelScatterSubsystem& Third = NextState();
	const TSharedPtr<FVoxelScatterNodeRuntime> ThirdRuntime = Find(Third);
	ASSERT_TRUE(ThirdRuntime);
	EXPECT_NE(ThirdRuntime, FirstRuntime);
	EXPECT_EQ(Third.CacheManager, Cache);
	EXPECT_TRUE(Third.PreviousNodeRuntimes.IsEmpty());
	EXPECT_EQ(Cache->NumChunks(LastKey.Actor, CacheNodeGuid), 0);
}

TEST_F(VoxelScatterSubsystemTest, TurningScatterOffReleasesEveryComponent)
{
	Actor->bUseCameraAsScatterInvoker = false;
	Build();
	FVoxelScatterMeshTestNode_Points::Points = MakePoints({FVector(0, 0, 0)}, {MeshA});
	Register();

	FVoxelScatterSubsystem& First = NextState();
	const TSharedPtr<FVoxelScatterMeshNodeRuntime> MeshRuntime = StaticCastSharedPtr<FVoxelScatterMeshNodeRuntime>(Find(First));
	ASSERT_TRUE(MeshRuntime);
	// No invokers: no chunks until some positions come.
	EXPECT_EQ(MeshRuntime->Chunks.Num(), 0);
	// Points the fixture at the subsystem's runtime, so that RunCompute can feed it positions by
	// hand. TearDown will then destroy this one.
	Runtime = MeshRuntime;
	RunCompute({FVector(0, 0, 0)});
	Runtime->Render(*WorldRuntime);
	TArray<UInstancedStaticMeshComponent*> Shown;
	for (const auto& Element : MeshRuntime->Chunks)
	{
		Shown.Append(Components(*Element.Value));
	}
	// One component for each of the 19 chunks around the position. The pointers are kept to check
	// them after the release.
	EXPECT_EQ(Shown.Num(), 19);

	const TSharedPtr<FVoxelScatterCacheManager> Cache = First.CacheManager;
	Actor->bRenderScatterActors = false;
	FVoxelScatterSubsystem& Off = NextState();
	EXPECT_TRUE(Off.NodeRuntimes.IsEmpty());
	EXPECT_TRUE(Off.PreviousNodeRuntimes.IsEmpty());
	EXPECT_FALSE(Off.InvokersView);
	EXPECT_EQ(Off.CacheManager, Cache);
	// The test still holds the runtime, so it can be seen that it was emptied and not merely
	// dropped.
	EXPECT_EQ(MeshRuntime->Chunks.Num(), 0);
	for (UInstancedStaticMeshComponent* Component : Shown)
	{
		// The components are not destroyed but cleared for reuse, so the saved pointers can still
		// be read.
		EXPECT_EQ(Component->GetInstanceCount(), 0);
		EXPECT_EQ(Component->GetStaticMesh(), nullptr);
	}

	// Back on: a new runtime, since the previous state kept none.
	Actor->bRenderScatterActors = true;
	FVoxelScatterSubsystem& On = NextState();
	ASSERT_TRUE(Find(On));
	// MeshRuntime is still held here, so the new runtime cannot have been given its address and
	// the comparison means something.
	EXPECT_NE(Find(On), MeshRuntime);
}

// Points cached for an actor that no entry names any more are forgotten once its runtimes go;
// those of another actor stay.
TEST_F(VoxelScatterSubsystemTest, TheCachedPointsOfAnActorGoWithItsEntries)
{
	Actor->bUseCameraAsScatterInvoker = false;
	Build();
	Register();
	FVoxelScatterSubsystem& First = NextState();
	ASSERT_TRUE(Find(First));
	const TSharedPtr<FVoxelScatterCacheManager> Cache = First.CacheManager;

	FVoxelDependencyCollector Collector(TEXT("ScatterSubsystemTest"));
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [](const FVoxelInvalidationToken&) {});
	const FGuid CacheNodeGuid = FGuid::NewGuid();
	// Stands for another actor by index and serial number alone. No such actor is spawned; the
	// cache needs only the identity.
	FVoxelObjectPtr OtherActor;
	OtherActor.ObjectIndex = 12345;
	OtherActor.SerialNumber = 6;
	const FVoxelScatterChunkIdentity Identity{FIntVector(0, 0, 0), 1.f, 256.f, 0.f};
	Cache->Add(LastKey.Actor, CacheNodeGuid, 1, Identity, FVoxelPointSet::Create(), Tracker);
	Cache->Add(OtherActor, CacheNodeGuid, 1, Identity, FVoxelPointSet::Create(), Tracker);

	// This was the actor's only entry, so the next state has no runtime for it and forgets its
	// cached points.
	FVoxelScatterManager::Get(*World)->RemoveNode(LastKey);
	FVoxelScatterSubsystem& Second = NextState();
	EXPECT_FALSE(Find(Second));
	EXPECT_EQ(Cache->NumChunks(LastKey.Actor, CacheNodeGuid), 0);
	// Forgetting goes by actor, not by node: both entries share the same node GUID and only the
	// one of the vanished actor is gone.
	EXPECT_EQ(Cache->NumChunks(OtherActor, CacheNodeGuid), 1);
}
