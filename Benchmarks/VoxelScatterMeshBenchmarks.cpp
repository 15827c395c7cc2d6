// Rendering one scatter chunk of 10,000 instances (a pooled component, its settings, the instances
// and their custom data) against adding the same transforms to a ready component: the render is to
// stay within 1.3x of the plain addition. Choosing the chunks when nothing changed (3 chunks per
// layer, 4 invokers) against a plain scan of the same candidates with a hash-set lookup: within 2x,
// allocating nothing once the first computation has sized what it reuses.
// Computing one 32 m chunk of points 100 apart (1,024 points, one mesh) into its instance group
// against a plain loop over the same surface samples writing the same transforms: at least 0.5x
// the instances per second.

#include "VoxelScatterMeshBenchmarkTypes.h"

#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayers.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Startup/DizedNames.h"
#include "UObject/Package.h"
#include "World/VoxelState.h"
#include "World/VoxelWorldConfig.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Scatter/VoxelScatterMeshNodeRuntime.h"
#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Containers/VoxelHashSet.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

#include "VoxelBenchmarkMain.h"

#include "VoxelBenchmarkAllocationCounter.h"

// Static so that the node inside the compiled graph can reach the points without a pin or property
// for them. It starts null, and BM_ComputeChunk fills it before the graph is evaluated and resets
// it at the end.
TSharedPtr<const FVoxelPointSet> FVoxelScatterMeshBenchmarkNode_Points::Points;

void FVoxelScatterMeshBenchmarkNode_Points::Compute(FVoxelGraphQuery& Query) const
{
	// A slot index of -1 leaves nowhere to write the result. In that case, or with no points set,
	// the query's values stay untouched.
	if (OutPin.ValueSlotIndex == -1 || !Points)
	{
		return;
	}
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), Points.Get());
	// Gives the value the type declared on the pin, whatever type MakeStruct chose for it.
	Value.SetType(OutPin.Type);
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}

namespace
{
	constexpr int32 NumInstances = 10000;

	// A world with a voxel world actor, its runtime, an empty static mesh and a fixed list of
	// transforms. Each benchmark that needs one creates its own, so components left in one world
	// cannot affect another measurement.
	struct FScatterWorld
	{
		UWorld* World = nullptr;
		AVoxelWorld* Actor = nullptr;
		TSharedPtr<FVoxelWorldRuntime> Runtime;
		UStaticMesh* Mesh = nullptr;
		TArray<FTransform> Transforms;

		FScatterWorld()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Actor = World->SpawnActor<AVoxelWorld>();
			Runtime = MakeShared<FVoxelWorldRuntime>(*Actor);
			Mesh = NewObject<UStaticMesh>();
			for (int32 Index = 0; Index < NumInstances; Index++)
			{
				// A 100 by 100 grid: index 250 lands at (50, 2, 1). The quaternion is already of
				// unit length, since 0.36 + 0.64 = 1, and turns about Z.
				Transforms.Add(FTransform(FQuat(0, 0, 0.6, 0.8), FVector(Index % 100, Index / 100, 1.0), FVector(1.5)));
			}
		}
		~FScatterWorld()
		{
			// The runtime was made from an actor in this world, so this reference is dropped
			// before the world is destroyed. The flush comes last to run game thread tasks that
			// either step may have queued.
			Runtime.Reset();
			World->DestroyWorld(false);
			FVoxelTaskContext::FlushGameThreadTasks();
		}
	};

	void BM_RenderChunk(benchmark::State& State)
	{
		FScatterWorld Scatter;
		const FVoxelNode_ScatterMesh Node;
		FVoxelScatterMeshNodeRuntime Runtime;
		// The evaluator keeps a bare pointer to Node. Node is declared before Runtime and so is
		// destroyed after it.
		Runtime.Evaluator.Node = &Node;
		Runtime.Layout.Initialize(3200.f, {1});

		for (auto _ : State)
		{
			// Building the chunk, including the copy of 10,000 transforms, stays outside the
			// measurement, which covers RenderChunk alone.
			State.PauseTiming();
			FVoxelScatterMeshNodeRuntime::FChunk Chunk(FIntVector(1, 0, 0), 0);
			const TSharedRef<FVoxelScatterMeshNodeRuntime::FInstanceGroup> Group = MakeShared<FVoxelScatterMeshNodeRuntime::FInstanceGroup>();
			Group->Transforms = Scatter.Transforms;
			Group->StaticMesh = Scatter.Mesh;
			Group->ComponentClass = UInstancedStaticMeshComponent::StaticClass();
			Chunk.InstanceGroups.Add(1, Group);
			// ComputeChunk does not run in this benchmark, so the groups and component classes
			// that RenderChunk works from are filled in by hand.
			Chunk.ComponentClasses.Add(Group->ComponentClass);
			State.ResumeTiming();

			Runtime.RenderChunk(*Scatter.Runtime, Chunk);

			State.PauseTiming();
			for (const FVoxelObjectPtr& Pointer : Chunk.Components)
			{
				UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Pointer.Resolve());
				// The component is emptied before it is handed back to the runtime, so a later
				// iteration that gets it again does not start with the previous 10,000 instances.
				Component->SetStaticMesh(nullptr);
				Component->ClearInstances();
				Scatter.Runtime->RemoveComponent(Component);
			}
			State.ResumeTiming();
		}
		State.SetItemsProcessed(State.iterations() * NumInstances);
	}

	// The reference: the same transforms added in one call to a component the caller already has.
	void BM_AddInstances(benchmark::State& State)
	{
		FScatterWorld Scatter;
		// Created and given its mesh before the loop, so the timed part is the addition alone.
		UInstancedStaticMeshComponent* Component = Scatter.Runtime->CreateComponent<UInstancedStaticMeshComponent>();
		Component->SetStaticMesh(Scatter.Mesh);
		for (auto _ : State)
		{
			// The flags ask for no returned indices, treat the transforms as relative to the
			// component and leave navigation updates on.
			Component->AddInstances(Scatter.Transforms, false, false, true);

			State.PauseTiming();
			// Without this the component would grow by 10,000 instances per iteration and later
			// additions would run on an ever larger array.
			Component->ClearInstances();
			State.ResumeTiming();
		}
		State.SetItemsProcessed(State.iterations() * NumInstances);
	}

	const TArray<FVector> Invokers = {FVector(0, 0, 0), FVector(5000, 0, 0), FVector(0, 7000, 100), FVector(-3000, -3000, 0)};

	void BM_ComputeNothingChanged(benchmark::State& State)
	{
		const TSharedRef<FVoxelScatterMeshNodeRuntime> SharedRuntime = MakeShared<FVoxelScatterMeshNodeRuntime>();
		FVoxelScatterMeshNodeRuntime& Runtime = *SharedRuntime;
		Runtime.Layout.Initialize(3200.f, {3});
		TVoxelHashMap<FIntVector, int32> Wanted;
		Runtime.Layout.FindWantedChunks(Invokers, Wanted);
		for (const auto& Element : Wanted)
		{
			// The runtime starts with exactly the chunks the layout wants for these invokers, so
			// Compute should find none to add and none to drop.
			Runtime.Chunks.Add(Element.Key, MakeShared<FVoxelScatterMeshNodeRuntime::FChunk>(Element.Key, Element.Value));
		}
		// Nothing is invalidated, so Compute touches no subsystem service.
		FVoxelScatterSubsystem Subsystem;
		const TSharedRef<const TArray<FVector>> Positions = MakeShared<const TArray<FVector>>(Invokers);
		// The first computation sizes what the later ones reuse.
		Runtime.Compute(Subsystem, Positions);
		// Reset after the first Compute, so the allocations that size its reusable storage are not
		// counted. Counting is on just for the timed loop.
		GNumAllocations = 0;
		GCounting = true;
		for (auto _ : State)
		{
			Runtime.Compute(Subsystem, Positions);
		}
		GCounting = false;
		// Max keeps the divisor at 1 or more, so the division is valid even when no iteration ran.
		State.counters["allocations_per_iteration"] = double(GNumAllocations) / double(FMath::Max<int64>(State.iterations(), 1));
		// Guards the meaning of the result: a chunk waiting to be rendered or destroyed would show
		// that the runs measured a change.
		if (Runtime.ChunksToRender.Num() != 0 || Runtime.ChunksToDestroy.Num() != 0)
		{
			State.SkipWithError("the chunks changed");
		}
		State.SetItemsProcessed(State.iterations() * Wanted.Num());
	}

	// The reference: the same candidate scan, each chunk in reach looked up in a hash set of the
	// current keys.
	void BM_ScanWithHashSetLookup(benchmark::State& State)
	{
		FVoxelScatterChunkLayout Layout;
		Layout.Initialize(3200.f, {3});
		TVoxelHashMap<FIntVector, int32> Wanted;
		Layout.FindWantedChunks(Invokers, Wanted);
		TVoxelHashSet<FIntVector> Keys;
		for (const auto& Element : Wanted)
		{
			Keys.Add(Element.Key);
		}
		const int32 N = Layout.NumChunks;
		for (auto _ : State)
		{
			int32 NumFound = 0;
			for (const FVector& Position : Invokers)
			{
				// Chunks are centred on multiples of 3,200, so adding 0.5 before the floor picks
				// the nearest centre. X = 5,000 gives 1.5625 + 0.5 and so chunk 2, while -3,000
				// gives -0.4375 and so chunk -1.
				const FIntVector Center(FMath::FloorToInt(Position.X / 3200.0 + 0.5), FMath::FloorToInt(Position.Y / 3200.0 + 0.5), FMath::FloorToInt(Position.Z / 3200.0 + 0.5));
				// Walks a cube of 2N + 1 chunks per side around the invoker, so N = 3 would give
				// 343 candidates for each invoker.
				for (int32 Z = Center.Z - N; Z <= Center.Z + N; Z++)
				{
					for (int32 Y = Center.Y - N; Y <= Center.Y + N; Y++)
					{
						for (int32 X = Center.X - N; X <= Center.X + N; X++)
						{
							// Subtracting half a chunk, 1,600, measures to a sphere that fits
							// inside the chunk instead of to its centre. The result is negative
							// close to the centre.
							const double Distance = FVector::Distance(Position, FVector(X, Y, Z) * 3200.0) - 1600.0;
							// The short-circuit means the hash set is consulted only for chunks
							// within reach. A chunk in reach of two invokers is counted twice,
							// although Wanted holds its key once.
							NumFound += Distance <= Layout.LayerDistances[0] && Keys.Contains(FIntVector(X, Y, Z));
						}
					}
				}
			}
			benchmark::DoNotOptimize(NumFound);
		}
		State.SetItemsProcessed(State.iterations() * Wanted.Num());
	}

	// The samples a height generator leaves on a 32 m chunk at D 100: a sloped surface, each point
	// turned about Z and scaled a little, as a plain loop reads them.
	constexpr float ChunkMeters = 32.f;
	// 32 samples 100 apart span 3,200 units, the full side of a 32 m chunk, so the sample grid
	// fills it without overlap into the next one.
	constexpr int32 SamplesPerSide = 32;

	struct FSurfaceSamples
	{
		TSharedPtr<FVoxelDoubleVectorBuffer> Positions;
		TSharedPtr<FVoxelQuaternionBuffer> Rotations;
		TSharedPtr<FVoxelVectorBuffer> Scales;
		int32 Num = 0;

		explicit FSurfaceSamples(const FIntVector& ChunkKey)
		{
			Num = SamplesPerSide * SamplesPerSide;
			Positions = MakeShared<FVoxelDoubleVectorBuffer>();
			Rotations = MakeShared<FVoxelQuaternionBuffer>();
			Scales = MakeShared<FVoxelVectorBuffer>();
			// Positions are stored as doubles and the rotations and scales as floats, so their
			// component buffers have different types and need separate loops.
			for (auto* Buffer : {&Positions->X, &Positions->Y, &Positions->Z})
			{
				Buffer->Allocate(Num);
			}
			for (auto* Buffer : {&Rotations->X, &Rotations->Y, &Rotations->Z, &Rotations->W, &Scales->X, &Scales->Y, &Scales->Z})
			{
				Buffer->Allocate(Num);
			}
			// The first sample half a spacing inside the chunk's lower corner.
			const FVector Center = FVector(ChunkKey) * (ChunkMeters * 100.0);
			// 50 - 1,600 = -1,550 from the centre. For chunk (1, 0, 0), centred at X = 3,200,
			// samples run from 1,650 to 4,750 inside the chunk's 1,600 to 4,800.
			const double Corner = 50.0 - ChunkMeters * 50.0;
			for (int32 Index = 0; Index < Num; Index++)
			{
				// The remainder picks the column and the quotient the row: index 33 is the second
				// sample of the second row.
				const double X = Center.X + Corner + 100.0 * (Index % SamplesPerSide);
				const double Y = Center.Y + Corner + 100.0 * (Index / SamplesPerSide);
				Positions->X.Edit(Index) = X;
				Positions->Y.Edit(Index) = Y;
				Positions->Z.Edit(Index) = 100.0 + 0.1 * X;
				// The angle is in radians and reaches 10.23 at index 1,023, more than one full
				// turn, so the samples cover headings all the way round.
				const FQuat Rotation(FVector::UpVector, 0.01 * Index);
				Rotations->X.Edit(Index) = float(Rotation.X);
				Rotations->Y.Edit(Index) = float(Rotation.Y);
				Rotations->Z.Edit(Index) = float(Rotation.Z);
				Rotations->W.Edit(Index) = float(Rotation.W);
				// Cycles through seven scales from 1.000 to 1.006.
				const float Scale = 1.f + 0.001f * (Index % 7);
				Scales->X.Edit(Index) = Scale;
				Scales->Y.Edit(Index) = Scale;
				Scales->Z.Edit(Index) = Scale;
			}
		}
	};

	const FIntVector BenchmarkChunk(1, 0, 0);

	void BM_ComputeChunk(benchmark::State& State)
	{
		FScatterWorld Scatter;
		const FSurfaceSamples Samples(BenchmarkChunk);
		{
			const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
			Points->SetNum(Samples.Num);
			Points->Add(DizedNames::Point_Position, Samples.Positions.ToSharedRef());
			Points->Add(DizedNames::Point_Rotation, Samples.Rotations.ToSharedRef());
			Points->Add(DizedNames::Point_Scale, Samples.Scales.ToSharedRef());
			const TSharedRef<FVoxelGraphStaticMeshBuffer> Meshes = MakeShared<FVoxelGraphStaticMeshBuffer>();
			// One element serves all 1,024 points, since the mesh is the same for each of them.
			Meshes->Allocate(1);
			Meshes->Edit(0) = FVoxelGraphStaticMesh{FVoxelObjectPtr(Scatter.Mesh)};
			Points->Add(DizedNames::Point_Mesh, Meshes);
			// Has to be in place before ComputeChunk evaluates the graph, because the points node
			// writes no output while this is null.
			FVoxelScatterMeshBenchmarkNode_Points::Points = Points;
		}

		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelNode_ScatterMesh>("Scatter");
		Builder.AddNode<FVoxelScatterMeshBenchmarkNode_Points>("Points");
		// Feeds the points straight into the scatter node's first points pin, so evaluating the
		// graph costs little beyond handing over a ready set.
		Builder.Link("Points", "Out", "Scatter", "Points_0");
		// Given in metres here, while the sample positions are in units of a hundredth of that: 32
		// corresponds to 3,200.
		Builder.Input("Scatter", "ChunkSize").DefaultValue = FVoxelPinValue::Make(ChunkMeters);
		Builder.Input("Scatter", "NumChunks_0").DefaultValue = FVoxelPinValue::Make(1);
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		Graph->AddToRoot();
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
		// Find returns a pointer to the stored pointer, so both levels are checked below. Without
		// an environment the lookup is skipped and the result stays null.
		const FVoxelCompiledTerminalGraph* const* Compiled = Environment ? Environment->CompiledGraph->GuidToCompiledTerminalGraph.Find(Graph->GetMainTerminalGraph().GetGuid()) : nullptr;
		const FVoxelNode* ScatterNode = nullptr;
		// When nothing compiled, the loop runs over an empty array, ScatterNode stays null and the
		// check below reports the error.
		for (const TSharedPtr<FVoxelNode>& Node : Compiled && *Compiled ? (*Compiled)->Nodes : TArray<TSharedPtr<FVoxelNode>>())
		{
			ScatterNode = Node->GetStruct() == FVoxelNode_ScatterMesh::StaticStruct() ? Node.Get() : ScatterNode;
		}
		if (!ScatterNode)
		{
			State.SkipWithError("the scatter graph did not compile");
			Graph->RemoveFromRoot();
			return;
		}
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelNode_ScatterMesh::StaticStruct(), Environment.ToSharedRef(), nullptr, ScatterNode);

		const TSharedRef<FVoxelState> VoxelState = MakeShared<FVoxelState>(MakeShared<const FVoxelWorldConfig>(*Scatter.World, *Scatter.Actor), FVoxelLayers::Empty(), nullptr);
		FVoxelScatterSubsystem& Subsystem = *VoxelState->FindSubsystem<FVoxelScatterSubsystem>();
		// A cache manager the subsystem already has is kept, and one is created only when it is
		// missing.
		if (!Subsystem.CacheManager)
		{
			Subsystem.CacheManager = FVoxelScatterCacheManager::Create();
		}
		const TSharedRef<FVoxelScatterMeshNodeRuntime> Runtime = StaticCastSharedRef<FVoxelScatterMeshNodeRuntime>(Evaluator.GetNode<FVoxelNode_ScatterMesh>().MakeRuntime().ToSharedRef());
		// Ties the runtime to the actor, the node and the evaluator built above, and must come
		// before the first ComputeChunk.
		Runtime->Initialize(Subsystem, FVoxelScatterNodeKey{FVoxelObjectPtr(Scatter.Actor), ScatterNode->NodeGuid}, Evaluator);

		FVoxelScatterMeshNodeRuntime::FChunk Chunk(BenchmarkChunk, 0);
		int32 NumDone = 0;
		for (auto _ : State)
		{
			// The same chunk anew: what a new chunk's task starts from.
			Chunk.bComputed = false;
			// Groups left from the previous iteration would otherwise still be in the chunk when
			// it is computed again.
			Chunk.InstanceGroups.Reset();
			Chunk.ComponentClasses.Reset();
			Runtime->ComputeChunk(Subsystem, Chunk);
			// Restarted in each iteration, so after the loop it holds the instance count of the
			// last one, which is compared with the 1,024 samples.
			NumDone = 0;
			for (const auto& Element : Chunk.InstanceGroups)
			{
				NumDone += Element.Value->Transforms.Num();
			}
		}
		if (NumDone != Samples.Num)
		{
			State.SkipWithError("the chunk did not instance every sample");
		}
		State.SetItemsProcessed(State.iterations() * Samples.Num);
		// The static would otherwise keep the point set, with its pointer to this benchmark's
		// mesh, after the benchmark has returned.
		FVoxelScatterMeshBenchmarkNode_Points::Points.Reset();
		Graph->RemoveFromRoot();
	}

	// The reference: the same samples read in one loop and written as transforms relative to the
	// chunk centre into an array reserved up front, non-finite ones skipped.
	void BM_WriteTransformsLoop(benchmark::State& State)
	{
		const FSurfaceSamples Samples(BenchmarkChunk);
		// The same centre the samples were laid out around, so the first translation has X = 1,650
		// - 3,200 = -1,550.
		const FVector Center = FVector(BenchmarkChunk) * (ChunkMeters * 100.0);
		TArray<FTransform> Transforms;
		for (auto _ : State)
		{
			// Empties the array and makes room for the full count, so Add does not have to grow it
			// inside the loop.
			Transforms.Reset(Samples.Num);
			for (int32 Index = 0; Index < Samples.Num; Index++)
			{
				const FVector4f Rotation((*Samples.Rotations).X[Index], (*Samples.Rotations).Y[Index], (*Samples.Rotations).Z[Index], (*Samples.Rotations).W[Index]);
				const FVector3f Scale((*Samples.Scales).X[Index], (*Samples.Scales).Y[Index], (*Samples.Scales).Z[Index]);
				const FVector Translation = FVector((*Samples.Positions).X[Index], (*Samples.Positions).Y[Index], (*Samples.Positions).Z[Index]) - Center;
				// One test per sum is enough: a NaN or infinite component makes the sum
				// non-finite, and infinities of opposite sign add up to NaN.
				if (!FMath::IsFinite(Translation.X + Translation.Y + Translation.Z) || !FMath::IsFinite(Rotation.X + Rotation.Y + Rotation.Z + Rotation.W) || !FMath::IsFinite(Scale.X + Scale.Y + Scale.Z))
				{
					continue;
				}
				Transforms.Add(FTransform(FQuat(double(Rotation.X), double(Rotation.Y), double(Rotation.Z), double(Rotation.W)), Translation, FVector(Scale)));
			}
			benchmark::DoNotOptimize(Transforms.GetData());
			// Together with the escaped data pointer this makes the compiler treat the written
			// transforms as observed, so the stores cannot be dropped.
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Samples.Num);
	}
}

BENCHMARK(BM_ComputeChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTransformsLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ComputeNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanWithHashSetLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddInstances)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
