/*
 * Times writing a chain graph to a byte array and reading it back, together and as separate
 * halves, with an in-memory copy as the yardstick. Each benchmark builds its graph before the
 * timed loop. A memory archive holds the bytes and a proxy around it turns names and object
 * references into strings, so the saving and loading sides must keep the same wrapping to
 * understand each other.
 */
#include "VoxelBenchmarkMain.h"
#include "Nodes/VoxelNode.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelSerializedGraphFixtures.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <benchmark/benchmark.h>

// Saving a 200-node serialized graph and loading it back, as an asset does, against a deep copy
// of the same graph in memory (the least any load must do: build every node, pin and link).
namespace
{
	constexpr int32 NumNodes = 200;

	FVoxelSerializedGraph MakeGraph()
	{
		return MakeSerializedChainGraph(NumNodes);
	}

	void BM_SaveAndLoad(benchmark::State& State)
	{
		FVoxelSerializedGraph Graph = MakeGraph();
		TArray<uint8> Bytes;
		for (auto _ : State)
		{
			// Reset empties the array but keeps its memory, so later iterations do not pay again
			// for growing it.
			Bytes.Reset();
			FMemoryWriter Writer(Bytes, true);
			Writer.SetIsPersistent(true);
			FObjectAndNameAsStringProxyArchive SaveArchive(Writer, false);
			FVoxelSerializedGraph::StaticStruct()->SerializeItem(SaveArchive, &Graph, nullptr);

			// A new graph per iteration makes each load start from empty. Its destruction at the
			// end of the loop body is timed as well.
			FVoxelSerializedGraph Loaded;
			FMemoryReader Reader(Bytes, true);
			Reader.SetIsPersistent(true);
			FObjectAndNameAsStringProxyArchive LoadArchive(Reader, false);
			FVoxelSerializedGraph::StaticStruct()->SerializeItem(LoadArchive, &Loaded, nullptr);
			benchmark::DoNotOptimize(Loaded.NodeNameToNode.Num());
		}
		// Bytes is cleared only at the start of an iteration, so here it still holds the last
		// save.
		State.counters["Bytes"] = double(Bytes.Num());
	}
	BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMicrosecond);

	// The two halves apart, to see where the time goes.
	void BM_SaveOnly(benchmark::State& State)
	{
		FVoxelSerializedGraph Graph = MakeGraph();
		TArray<uint8> Bytes;
		for (auto _ : State)
		{
			Bytes.Reset();
			FMemoryWriter Writer(Bytes, true);
			Writer.SetIsPersistent(true);
			FObjectAndNameAsStringProxyArchive Archive(Writer, false);
			FVoxelSerializedGraph::StaticStruct()->SerializeItem(Archive, &Graph, nullptr);
			benchmark::DoNotOptimize(Bytes.Num());
		}
	}
	BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMicrosecond);

	void BM_LoadOnly(benchmark::State& State)
	{
		FVoxelSerializedGraph Graph = MakeGraph();
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		Writer.SetIsPersistent(true);
		FObjectAndNameAsStringProxyArchive SaveArchive(Writer, false);
		FVoxelSerializedGraph::StaticStruct()->SerializeItem(SaveArchive, &Graph, nullptr);
		// The bytes were written once above; each iteration only reads them, from the start,
		// through a new reader.
		for (auto _ : State)
		{
			FVoxelSerializedGraph Loaded;
			FMemoryReader Reader(Bytes, true);
			Reader.SetIsPersistent(true);
			FObjectAndNameAsStringProxyArchive Archive(Reader, false);
			FVoxelSerializedGraph::StaticStruct()->SerializeItem(Archive, &Loaded, nullptr);
			benchmark::DoNotOptimize(Loaded.NodeNameToNode.Num());
		}
	}
	BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMicrosecond);

	void BM_DeepCopyReference(benchmark::State& State)
	{
		const FVoxelSerializedGraph Graph = MakeGraph();
		for (auto _ : State)
		{
			// The copy is destroyed inside the loop, as the loaded graph is in the load
			// benchmarks, which keeps the timings comparable.
			FVoxelSerializedGraph Copy = Graph;
			benchmark::DoNotOptimize(Copy.NodeNameToNode.Num());
		}
	}
	BENCHMARK(BM_DeepCopyReference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
