// Rendering one scatter chunk of 10,000 instances (a pooled component, its settings, the instances
// and their custom data) against adding the same transforms to a ready component: the render is to
// stay within 1.3x of the plain addition. Choosing the chunks when nothing changed (3 chunks per
// layer, 4 invokers) against a plain scan of the same candidates with a hash-set lookup: within 2x.

#include "Components/InstancedStaticMeshComponent.h"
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

namespace
{
	constexpr int32 NumInstances = 10000;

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
				Transforms.Add(FTransform(FQuat(0, 0, 0.6, 0.8), FVector(Index % 100, Index / 100, 1.0), FVector(1.5)));
			}
		}
		~FScatterWorld()
		{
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
		Runtime.Evaluator.Node = &Node;
		Runtime.Layout.Initialize(3200.f, {1});

		for (auto _ : State)
		{
			State.PauseTiming();
			FVoxelScatterMeshNodeRuntime::FChunk Chunk(FIntVector(1, 0, 0), 0);
			const TSharedRef<FVoxelScatterMeshNodeRuntime::FInstanceGroup> Group = MakeShared<FVoxelScatterMeshNodeRuntime::FInstanceGroup>();
			Group->Transforms = Scatter.Transforms;
			Group->StaticMesh = Scatter.Mesh;
			Group->ComponentClass = UInstancedStaticMeshComponent::StaticClass();
			Chunk.InstanceGroups.Add(1, Group);
			Chunk.ComponentClasses.Add(Group->ComponentClass);
			State.ResumeTiming();

			Runtime.RenderChunk(*Scatter.Runtime, Chunk);

			State.PauseTiming();
			for (const FVoxelObjectPtr& Pointer : Chunk.Components)
			{
				UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Pointer.Resolve());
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
		UInstancedStaticMeshComponent* Component = Scatter.Runtime->CreateComponent<UInstancedStaticMeshComponent>();
		Component->SetStaticMesh(Scatter.Mesh);
		for (auto _ : State)
		{
			Component->AddInstances(Scatter.Transforms, false, false, true);

			State.PauseTiming();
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
			Runtime.Chunks.Add(Element.Key, MakeShared<FVoxelScatterMeshNodeRuntime::FChunk>(Element.Key, Element.Value));
		}
		// Nothing is invalidated, so Compute touches no subsystem service.
		FVoxelScatterSubsystem Subsystem;
		const TSharedRef<const TArray<FVector>> Positions = MakeShared<const TArray<FVector>>(Invokers);
		for (auto _ : State)
		{
			Runtime.Compute(Subsystem, Positions);
		}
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
				const FIntVector Center(FMath::FloorToInt(Position.X / 3200.0 + 0.5), FMath::FloorToInt(Position.Y / 3200.0 + 0.5), FMath::FloorToInt(Position.Z / 3200.0 + 0.5));
				for (int32 Z = Center.Z - N; Z <= Center.Z + N; Z++)
				{
					for (int32 Y = Center.Y - N; Y <= Center.Y + N; Y++)
					{
						for (int32 X = Center.X - N; X <= Center.X + N; X++)
						{
							const double Distance = FVector::Distance(Position, FVector(X, Y, Z) * 3200.0) - 1600.0;
							NumFound += Distance <= Layout.LayerDistances[0] && Keys.Contains(FIntVector(X, Y, Z));
						}
					}
				}
			}
			benchmark::DoNotOptimize(NumFound);
		}
		State.SetItemsProcessed(State.iterations() * Wanted.Num());
	}
}

BENCHMARK(BM_ComputeNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanWithHashSetLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddInstances)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
