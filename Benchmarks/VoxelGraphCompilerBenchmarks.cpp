#include "VoxelBenchmarkMain.h"
#include "VoxelGraphCompilerBenchmarkTypes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilePasses.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Messages/VoxelMessage.h"

#include <benchmark/benchmark.h>

// Translating a serialized graph and running the compile passes on it, for 200 and 2,000 nodes
// (the larger should stay within 15 times the smaller: no pass may grow faster than n log n),
// against a deep copy of the 200-node serialized graph (compiling should stay within 20 times).
// BM_CompilePasses times the translation and each pass apart, up to 20,000 nodes.
// The graph is made of units of ten nodes: a source, a chain of four templates, a fan of four
// templates fed by the chain's end, and an output reading the fan. Every fourth unit repeats the
// one before it, which merging folds into it from the source down.
namespace
{
	template <typename T>
	void AddNode(FVoxelSerializedGraph& Graph, const FName Name)
	{
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		T& VoxelNode = Node.VoxelNode.InitializeAs<T>();
		Node.StructName = FName(T::StaticStruct()->GetName());
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		for (const auto& It : VoxelNode.GetNameToPin())
		{
			FVoxelSerializedPin& Pin = (It.Value->bIsInput ? Node.InputPins : Node.OutputPins).Add(It.Key);
			Pin.PinName = It.Key;
			Pin.Type = It.Value->Type;
			if (It.Value->bIsInput)
			{
				Pin.DefaultValue = FVoxelPinValue::Make(1.f);
			}
		}
	}

	void Link(FVoxelSerializedGraph& Graph, const FName From, const FName To, const FName ToPin)
	{
		Graph.NodeNameToNode[From].OutputPins[TEXT("Value")].LinkedTo.Add({To, ToPin, true});
		Graph.NodeNameToNode[To].InputPins[ToPin].LinkedTo.Add({From, TEXT("Value"), false});
	}

	void SetDefault(FVoxelSerializedGraph& Graph, const FName Node, const FName Pin, const float Value)
	{
		Graph.NodeNameToNode[Node].InputPins[Pin].DefaultValue = FVoxelPinValue::Make(Value);
	}

	FVoxelSerializedGraph MakeGraph(const int32 NumNodes)
	{
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		for (int32 Unit = 0; Unit < NumNodes / 10; Unit++)
		{
			// Every fourth unit has the settings of the one before it.
			const float Seed = float(Unit % 4 == 3 ? Unit - 1 : Unit);
			const auto Name = [&](const TCHAR* Role, const int32 Index = 0) { return FName(FString::Printf(TEXT("U%d_%s%d"), Unit, Role, Index)); };

			AddNode<FVoxelCompilerBenchmarkNode_Source>(Graph, Name(TEXT("Source")));
			SetDefault(Graph, Name(TEXT("Source")), TEXT("Seed"), Seed);
			FName Previous = Name(TEXT("Source"));
			for (int32 Index = 0; Index < 4; Index++)
			{
				AddNode<FVoxelCompilerBenchmarkTemplate_Scale>(Graph, Name(TEXT("Chain"), Index));
				SetDefault(Graph, Name(TEXT("Chain"), Index), TEXT("B"), Seed + float(Index));
				Link(Graph, Previous, Name(TEXT("Chain"), Index), TEXT("A"));
				Previous = Name(TEXT("Chain"), Index);
			}
			AddNode<FVoxelCompilerBenchmarkNode_Output>(Graph, Name(TEXT("Output")));
			for (int32 Index = 0; Index < 4; Index++)
			{
				AddNode<FVoxelCompilerBenchmarkTemplate_Scale>(Graph, Name(TEXT("Fan"), Index));
				SetDefault(Graph, Name(TEXT("Fan"), Index), TEXT("B"), float(Index));
				Link(Graph, Previous, Name(TEXT("Fan"), Index), TEXT("A"));
				Link(Graph, Name(TEXT("Fan"), Index), Name(TEXT("Output")), FName(FString::Printf(TEXT("V%d"), Index)));
			}
		}
		return Graph;
	}

	// OnStepDone, when set, is called after the translation ("Translate") and after each pass.
	void Compile(FVoxelSerializedGraph& SerializedGraph, const TFunction<void(FName)>& OnStepDone = {})
	{
		bool bHasErrors = false;
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { bHasErrors |= Message->Severity == EVoxelMessageSeverity::Error; });
		FVoxelCompileGraph Graph(nullptr, SerializedGraph);
		bool bFlagA = false;
		bool bFlagB = false;
		bool bCompiled = Graph.TranslateSerializedGraph(bFlagA, bFlagB);
		if (OnStepDone)
		{
			OnStepDone(TEXT("Translate"));
		}
		bCompiled = bCompiled && RunVoxelCompilePasses(Graph, [&] { return bHasErrors; }, OnStepDone
			? TFunction<void(FName, FVoxelCompileGraph&)>([&](const FName Pass, FVoxelCompileGraph&) { OnStepDone(Pass); })
			: TFunction<void(FName, FVoxelCompileGraph&)>());
		check(bCompiled);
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

	// The same compilation with the time of the translation and of each pass as counters (in
	// microseconds per compilation), to find a pass that grows faster than the graph.
	void BM_CompilePasses(benchmark::State& State)
	{
		FVoxelSerializedGraph SerializedGraph = MakeGraph(int32(State.range(0)));
		TMap<FName, double> PassToSeconds;
		for (auto _ : State)
		{
			double Start = FPlatformTime::Seconds();
			Compile(SerializedGraph, [&](const FName Step)
			{
				const double Now = FPlatformTime::Seconds();
				PassToSeconds.FindOrAdd(Step) += Now - Start;
				Start = Now;
			});
		}
		for (const auto& [Pass, Seconds] : PassToSeconds)
		{
			State.counters[TCHAR_TO_UTF8(*Pass.ToString())] = Seconds * 1e6 / double(State.iterations());
		}
	}
	BENCHMARK(BM_CompilePasses)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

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
