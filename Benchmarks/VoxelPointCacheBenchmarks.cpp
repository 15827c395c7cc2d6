/*
 * Compares one evaluation of a small compiled graph with a bare copy of the points that evaluation
 * returns. A static fixture, built on first use, compiles a cache node linked to an output node,
 * then puts nine generated chunks straight into the cache manager under that node's guid. Evaluate
 * builds a fresh query with the bounds, the manager and the owner, then pulls the output node's
 * pin. Owner, node guid and chunk settings must be the same when filling and when reading, since
 * the chunks are filed under them. The reference skips the graph and reads the point sets the
 * fixture kept.
 */
#include "VoxelBenchmarkMain.h"
#include "VoxelPointCacheBenchmarkTypes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Scatter/VoxelPointCacheNode.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <cstring>

// A fully cached CachePoints: the 3 x 3 chunks of 32 m around the origin, 10^4 points each
// ("Position", "Id"), all in the cache; the evaluation asks for the centre chunk extended to the
// eight around it, so it merges all nine and marks the neighbours. The reference copies the same
// bytes (every attribute of the nine chunks into one buffer per component) in a plain loop of
// memcpy: the least a merge can do.
namespace
{
	constexpr float ChunkSize = 32.f;
	constexpr int32 PointsPerSide = 100;
	constexpr int32 PointsPerChunk = PointsPerSide * PointsPerSide;

	struct FFixture
	{
		TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Empty();
		TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		TSharedRef<FVoxelScatterCacheManager> Manager = FVoxelScatterCacheManager::Create();
		TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create();
		FVoxelObjectPtr Owner;
		// The compiled cache node's, which keys its chunks.
		FGuid NodeGuid;
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;
		TArray<TSharedRef<const FVoxelPointSet>> Chunks;
		TArray<TSharedRef<FVoxelDependencyTracker>> Trackers;

		FFixture()
		{
			// The owner is an identity made by hand rather than taken from an object. The same
			// value goes into Manager->Add and into the query's cache parameter, so both sides
			// name the same owner.
			Owner.ObjectIndex = 1;
			Owner.SerialNumber = 1;

			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelPointCacheBenchmarkNode_Output>("Output");
			Builder.AddNode<FVoxelNode_CachePoints>("Cache");
			// These three defaults must agree with the 32, 256 and 0 passed to MakeChunkKey and
			// the chunk identity below. Change one place only and the node's settings no longer
			// describe the chunks stored for it.
			Builder.Input("Cache", "ChunkSize").DefaultValue = FVoxelPinValue::Make(ChunkSize);
			Builder.Input("Cache", "CacheSize").DefaultValue = FVoxelPinValue::Make(256.f);
			Builder.Input("Cache", "BoundsExtension").DefaultValue = FVoxelPinValue::Make(0.f);
			Builder.Link("Cache", "Out", "Output", "In");
			UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			// Rooting keeps the garbage collector from destroying the graph, which no UPROPERTY
			// refers to, while the static fixture is in use.
			Graph->AddToRoot();
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
			Evaluator = FVoxelNodeEvaluator::Create(FVoxelPointCacheBenchmarkNode_Output::StaticStruct(), Environment.ToSharedRef());
			check(Evaluator.IsValid());
			for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
			{
				// Other nodes leave the guid as it was, so the loop ends with the cache node's
				// guid wherever that node stands in the list. It is read from the compiled nodes
				// because those are the ones that run.
				NodeGuid = Node->GetStruct() == FVoxelNode_CachePoints::StaticStruct() ? Node->NodeGuid : NodeGuid;
			}
			check(NodeGuid.IsValid());

			for (int32 X = -1; X <= 1; X++)
			{
				for (int32 Y = -1; Y <= 1; Y++)
				{
					const FIntVector Chunk(X, Y, 0);
					const FVoxelBox Box = FVoxelNode_CachePoints::MakeChunkBox(Chunk, ChunkSize);
					const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
					Points->SetNum(PointsPerChunk);
					const TSharedRef<FVoxelDoubleVectorBuffer> Positions = MakeShared<FVoxelDoubleVectorBuffer>();
					const TSharedRef<FVoxelPointIdBuffer> Ids = MakeShared<FVoxelPointIdBuffer>();
					Positions->X.Allocate(PointsPerChunk);
					Positions->Y.Allocate(PointsPerChunk);
					Positions->Z.Allocate(PointsPerChunk);
					Ids->Allocate(PointsPerChunk);
					// The points form a 100 x 100 grid at cell centres, so none lies on a chunk's
					// edge. Index 205 is column 5 of row 2, which gives X = Min.X + 5.5 * Step and
					// Y = Min.Y + 2.5 * Step.
					const double Step = (Box.Max.X - Box.Min.X) / PointsPerSide;
					for (int32 Index = 0; Index < PointsPerChunk; Index++)
					{
						Positions->X.Edit(Index) = Box.Min.X + (Index % PointsPerSide + 0.5) * Step;
						Positions->Y.Edit(Index) = Box.Min.Y + (Index / PointsPerSide + 0.5) * Step;
						Positions->Z.Edit(Index) = 0;
						// Chunks.Num() is the number of chunks finished so far, so ids do not
						// repeat between chunks. The centre chunk is the fifth built and gets
						// 40000 to 49999.
						Ids->Edit(Index).PointId = uint64(Chunks.Num()) * PointsPerChunk + Index;
					}
					Points->Add(DizedNames::Point_Position, Positions);
					Points->Add(DizedNames::Point_Id, Ids);

					FVoxelDependencyCollector Collector(TEXT("BenchmarkChunk"));
					// The invalidation callback does nothing, and Trackers holds a reference to
					// each tracker for as long as the fixture lives.
					const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [](const FVoxelInvalidationToken&) {});
					const FVoxelScatterChunkIdentity Identity{Chunk, ChunkSize, 256.f, 0.f};
					Manager->Add(Owner, NodeGuid, FVoxelNode_CachePoints::MakeChunkKey(Chunk, ChunkSize, 256.f, 0.f), Identity, Points, Tracker);
					Chunks.Add(Points);
					Trackers.Add(Tracker);
				}
			}
		}

		// Returns the number of points in the merged set, which lets the caller check that all
		// nine chunks were found. Context, query and parameters are made anew in each call, so
		// their cost is part of the measured time.
		int32 Evaluate() const
		{
			FVoxelDependencyCollector Collector(TEXT("BenchmarkReader"));
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Collector);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			const FVoxelQuery LayerQuery(0, *Layers, *Table, Collector);
			// The parameter stores the address of a local, so LayerQuery has to stay alive until
			// GetSynchronous has returned.
			Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
			const FVoxelBox Centre = FVoxelNode_CachePoints::MakeChunkBox(FIntVector(0, 0, 0), ChunkSize);
			const FVoxelGraphParameters::FPointSetChunkBounds& Bounds = FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, Centre, true);
			// Chunk sizes are in metres and boxes in centimetres: S is 3200, and 1.5 * S = 4800 is
			// half the width of three chunks in a row. Z keeps the centre chunk's range, so no
			// chunk above or below is requested.
			const double S = ChunkSize * 100.0;
			Bounds.ExtendBounds(FVoxelBox(FVector(-1.5 * S, -1.5 * S, Centre.Min.Z), FVector(1.5 * S, 1.5 * S, Centre.Max.Z)));
			FVoxelGraphParameters::FScatterCacheManager& Cache = Query.AddParameter<FVoxelGraphParameters::FScatterCacheManager>();
			Cache.Manager = Manager;
			Cache.Owner = Owner;
			Cache.InvalidationQueue = &Queue.Get();
			const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelPointCacheBenchmarkNode_Output>().InPin.GetSynchronous(Query);
			return Value.Get<FVoxelPointSet>().Num;
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}
}

static void BM_CachePointsFullyCached(benchmark::State& State)
{
	const FFixture& Fixture = GetFixture();
	// Establishes before timing that the result has 90,000 points. With a chunk missing from the
	// merge, the benchmark would be timing different work from the reference.
	check(Fixture.Evaluate() == 9 * PointsPerChunk);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Fixture.Evaluate());
	}
	State.SetItemsProcessed(State.iterations() * 9 * PointsPerChunk);
}

static void BM_CachePointsFullyCached_Reference(benchmark::State& State)
{
	const FFixture& Fixture = GetFixture();
	for (auto _ : State)
	{
		// The arrays are created inside the loop so that allocation counts towards the time. They
		// can start uninitialised because the nine copies overwrite all 90,000 elements.
		TArray<double> X, Y, Z;
		TArray<uint64> Ids;
		X.SetNumUninitialized(9 * PointsPerChunk);
		Y.SetNumUninitialized(9 * PointsPerChunk);
		Z.SetNumUninitialized(9 * PointsPerChunk);
		Ids.SetNumUninitialized(9 * PointsPerChunk);
		int32 Offset = 0;
		for (const TSharedRef<const FVoxelPointSet>& Chunk : Fixture.Chunks)
		{
			// The casts are unchecked: they rely on the fixture having stored exactly these buffer
			// types under these two names.
			const FVoxelDoubleVectorBuffer& Positions = static_cast<const FVoxelDoubleVectorBuffer&>(Chunk->Attributes.Find(DizedNames::Point_Position)->Get());
			const FVoxelPointIdBuffer& ChunkIds = static_cast<const FVoxelPointIdBuffer&>(Chunk->Attributes.Find(DizedNames::Point_Id)->Get());
			std::memcpy(X.GetData() + Offset, &Positions.X[0], PointsPerChunk * sizeof(double));
			std::memcpy(Y.GetData() + Offset, &Positions.Y[0], PointsPerChunk * sizeof(double));
			std::memcpy(Z.GetData() + Offset, &Positions.Z[0], PointsPerChunk * sizeof(double));
			// Ids are copied as raw 64-bit values, which requires a buffer element to be just as
			// wide as the uint64 PointId it holds.
			std::memcpy(Ids.GetData() + Offset, &ChunkIds[0], PointsPerChunk * sizeof(uint64));
			Offset += PointsPerChunk;
		}
		// Exposing the pointers and then clobbering memory makes the copies count as observed, so
		// the compiler cannot drop them.
		benchmark::DoNotOptimize(X.GetData());
		benchmark::DoNotOptimize(Y.GetData());
		benchmark::DoNotOptimize(Z.GetData());
		benchmark::DoNotOptimize(Ids.GetData());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * 9 * PointsPerChunk);
}

BENCHMARK(BM_CachePointsFullyCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachePointsFullyCached_Reference)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
