#include "VoxelBenchmarkMain.h"
#include "VoxelNode.h"
#include "VoxelSerializedGraph.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <benchmark/benchmark.h>

// Saving a 200-node serialized graph and loading it back, as an asset does, against a deep copy
// of the same graph in memory (the least any load must do: build every node, pin and link).
namespace
{
	constexpr int32 NumNodes = 200;

	// A chain: node N's output "Value" feeds node N+1's input "A", both ends stored, plus an
	// unlinked input "B" with a default, and a make and a break node.
	FVoxelSerializedGraph MakeGraph()
	{
		const FVoxelPinType FloatType = FVoxelPinType::Make<float>().GetBufferType();
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		for (int32 Index = 0; Index < NumNodes; Index++)
		{
			const FName Name(TEXT("Node"), Index + 1);
			FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
			Node.VoxelNode.InitializeAs<FVoxelNode>().NodeGuid = FGuid(1, 2, 3, uint32(Index));
			Node.StructName = FName(TEXT("VoxelNode"));
			Node.EdGraphNodeName = Name;
			Node.EdGraphNodeTitle = FName(TEXT("Add"));

			FVoxelSerializedPin& A = Node.InputPins.Add(FName(TEXT("A")));
			A.Type = FloatType;
			A.PinName = FName(TEXT("A"));
			A.DefaultValue = FVoxelPinValue::Make(0.f);
			if (Index > 0)
			{
				A.LinkedTo.Add({FName(TEXT("Node"), Index), FName(TEXT("Value")), false});
			}
			FVoxelSerializedPin& B = Node.InputPins.Add(FName(TEXT("B")));
			B.Type = FloatType;
			B.PinName = FName(TEXT("B"));
			B.DefaultValue = FVoxelPinValue::Make(float(Index));
			FVoxelSerializedPin& Value = Node.OutputPins.Add(FName(TEXT("Value")));
			Value.Type = FloatType;
			Value.PinName = FName(TEXT("Value"));
			if (Index + 1 < NumNodes)
			{
				Value.LinkedTo.Add({FName(TEXT("Node"), Index + 2), FName(TEXT("A")), true});
			}
		}
		Graph.TypeToMakeNode.Add(FVoxelPinType::Make<FVector>()).InitializeAs<FVoxelNode>();
		Graph.TypeToBreakNode.Add(FVoxelPinType::Make<FVector>()).InitializeAs<FVoxelNode>();
		Graph.OutputNodeName = FName(TEXT("Node"), NumNodes);
		return Graph;
	}

	void BM_SaveAndLoad(benchmark::State& State)
	{
		FVoxelSerializedGraph Graph = MakeGraph();
		TArray<uint8> Bytes;
		for (auto _ : State)
		{
			Bytes.Reset();
			FMemoryWriter Writer(Bytes, true);
			Writer.SetIsPersistent(true);
			FObjectAndNameAsStringProxyArchive SaveArchive(Writer, false);
			FVoxelSerializedGraph::StaticStruct()->SerializeItem(SaveArchive, &Graph, nullptr);

			FVoxelSerializedGraph Loaded;
			FMemoryReader Reader(Bytes, true);
			Reader.SetIsPersistent(true);
			FObjectAndNameAsStringProxyArchive LoadArchive(Reader, false);
			FVoxelSerializedGraph::StaticStruct()->SerializeItem(LoadArchive, &Loaded, nullptr);
			benchmark::DoNotOptimize(Loaded.NodeNameToNode.Num());
		}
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
