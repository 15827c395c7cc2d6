#include "VoxelBenchmarkMain.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilePasses.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelNode_Preview.h"

#include <benchmark/benchmark.h>

// Translating a serialized graph and running the compile passes on it, for 200 and 2,000 nodes
// (the larger should stay within 15 times the smaller: no pass may grow faster than n log n),
// against a deep copy of the 200-node serialized graph (compiling should stay within 20 times).
// The graph is two identical chains, each ending in a preview node: merging folds one chain into
// the other link by link.
namespace
{
	const FVoxelPinType Wildcard = FVoxelPinType::MakeWildcard();

	FVoxelSerializedPin& AddPin(FVoxelSerializedNode& Node, const FName Name, const bool bIsInput)
	{
		FVoxelSerializedPin& Pin = (bIsInput ? Node.InputPins : Node.OutputPins).Add(Name);
		Pin.PinName = Name;
		Pin.Type = Wildcard;
		return Pin;
	}

	FVoxelSerializedNode& AddNode(FVoxelSerializedGraph& Graph, const FName Name, const bool bIsPreview)
	{
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		if (bIsPreview)
		{
			Node.VoxelNode.InitializeAs<FVoxelNode_Preview>();
			AddPin(Node, FVoxelNode_Preview::ValuePinName, true);
			return Node;
		}
		Node.VoxelNode.InitializeAs<FVoxelNode_FunctionInput_WithDefaults>();
		AddPin(Node, FVoxelNode_FunctionInput_WithDefaults::DefaultPinName, true);
		AddPin(Node, FVoxelNode_FunctionInput_WithDefaults::PreviewPinName, true);
		AddPin(Node, FVoxelNode_FunctionInput_WithDefaults::ValuePinName, false);
		return Node;
	}

	void Link(FVoxelSerializedGraph& Graph, const FName From, const FName To, const FName ToPin)
	{
		Graph.NodeNameToNode[From].OutputPins[FVoxelNode_FunctionInput_WithDefaults::ValuePinName].LinkedTo.Add({To, ToPin, true});
		Graph.NodeNameToNode[To].InputPins[ToPin].LinkedTo.Add({From, FVoxelNode_FunctionInput_WithDefaults::ValuePinName, false});
	}

	FVoxelSerializedGraph MakeGraph(const int32 NumNodes)
	{
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		const int32 ChainLength = NumNodes / 2 - 1;
		for (const TCHAR* Chain : {TEXT("A"), TEXT("B")})
		{
			for (int32 Index = 0; Index < ChainLength; Index++)
			{
				AddNode(Graph, FName(Chain, Index + 1), false);
				if (Index > 0)
				{
					Link(Graph, FName(Chain, Index), FName(Chain, Index + 1), FVoxelNode_FunctionInput_WithDefaults::DefaultPinName);
				}
			}
			const FName Preview(FString(Chain) + TEXT("_Preview"));
			AddNode(Graph, Preview, true);
			Link(Graph, FName(Chain, ChainLength), Preview, FVoxelNode_Preview::ValuePinName);
		}
		return Graph;
	}

	void Compile(FVoxelSerializedGraph& SerializedGraph)
	{
		FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
		FVoxelCompileGraph Graph(nullptr, SerializedGraph);
		bool bFlagA = false;
		bool bFlagB = false;
		if (Graph.TranslateSerializedGraph(bFlagA, bFlagB))
		{
			benchmark::DoNotOptimize(RunVoxelCompilePasses(Graph, [] { return false; }));
		}
		benchmark::DoNotOptimize(Graph.GetNodes().Num());
	}

	void BM_Compile(benchmark::State& State)
	{
		FVoxelSerializedGraph Graph = MakeGraph(int32(State.range(0)));
		for (auto _ : State)
		{
			Compile(Graph);
		}
	}
	BENCHMARK(BM_Compile)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

	void BM_DeepCopySerializedGraph(benchmark::State& State)
	{
		const FVoxelSerializedGraph Graph = MakeGraph(200);
		for (auto _ : State)
		{
			FVoxelSerializedGraph Copy = Graph;
			benchmark::DoNotOptimize(Copy.NodeNameToNode.Num());
		}
	}
	BENCHMARK(BM_DeepCopySerializedGraph)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
