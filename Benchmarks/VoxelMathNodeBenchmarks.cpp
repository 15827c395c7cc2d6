/*
 * Assembles serialized graphs in memory and times evaluating or compiling them next to plain
 * counterparts. Nodes are added first, then given stored pins, and linked last, because linking
 * looks both pins up. The evaluation pair reads the same two source buffers and produces a new
 * output per iteration; the compile pair starts from equal serialized graphs.
 */
#include "VoxelBenchmarkMain.h"
#include "VoxelKernelPlainLoops.h"
#include "VoxelMathNodeBenchmarkTypes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilePasses.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Kernels/VoxelComputeNodeArithmeticKernels.h"
#include "Kernels/VoxelCpuFeatures.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

// The operator templates in compiled graphs against plain C++: Add of two float buffers of a
// million elements, expanded into Add_Float and evaluated, against the compiler's plain loop of
// the same addition into a new output (goal: at least 0.8 times its speed); translating and
// compiling a graph of 1,000 vector Add templates against a deep copy of its serialized graph
// (goal: within 20 times).

namespace
{
	using namespace VoxelMathNodeBenchmark;

	// The graph runs the kernel the registry holds under the node's name; the first
	// registration wins, so this one only matters where nothing else registered it.
	const FVoxelComputeNodeKernelRegistration GAddFloat(TEXT("VoxelComputeNode_Add_Float"), &VoxelNode_VoxelComputeNode_Add_Float);

	// The returned reference points into the map, so it must be used before the next node is
	// added, which may move the elements.
	template <typename T>
	FVoxelSerializedNode& AddNode(FVoxelSerializedGraph& Graph, const FName Name)
	{
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs<T>();
		Node.StructName = FName(T::StaticStruct()->GetName());
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		return Node;
	}

	// Stores the node's pins as they are now, promoting its pins to Types first.
	void StorePins(FVoxelSerializedNode& Node, const TArray<TPair<FName, FVoxelPinType>>& Types = {})
	{
		FVoxelNode& VoxelNode = *Node.GetNode();
		// Promotion has to come first because the loop below stores the type each pin has at that
		// moment.
		for (const auto& [Name, Type] : Types)
		{
			VoxelNode.PromotePin(VoxelNode.GetPin(Name), Type);
		}
		for (const auto& It : VoxelNode.GetNameToPin())
		{
			FVoxelSerializedPin& Pin = (It.Value->bIsInput ? Node.InputPins : Node.OutputPins).FindOrAdd(It.Key);
			Pin.PinName = It.Key;
			Pin.Type = It.Value->Type;
			if (It.Value->bIsInput && Pin.Type.HasPinDefaultValue())
			{
				Pin.DefaultValue = FVoxelPinValue(Pin.Type.GetPinDefaultValueType());
			}
		}
	}

	// Records the link at both ends; the flag says whether the pin named is an input. Both nodes
	// and pins must exist already, since indexing a TMap does not add a missing key.
	void Link(FVoxelSerializedGraph& Graph, const FName From, const FName FromPin, const FName To, const FName ToPin)
	{
		Graph.NodeNameToNode[From].OutputPins[FromPin].LinkedTo.Add({To, ToPin, true});
		Graph.NodeNameToNode[To].InputPins[ToPin].LinkedTo.Add({From, FromPin, false});
	}

	// Wires two sources into an Add and its result into the output, so element 3 evaluates to 3 +
	// 7 = 10.
	FVoxelNodeEvaluator MakeAddEvaluator()
	{
		const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		StorePins(AddNode<FVoxelMathBenchmarkNode_Output>(Graph, "Output"));
		StorePins(AddNode<FVoxelMathBenchmarkNode_Source>(Graph, "A"));
		FVoxelSerializedNode& B = AddNode<FVoxelMathBenchmarkNode_Source>(Graph, "B");
		// Selects the second buffer; without this both inputs would read buffer 0, the default.
		static_cast<FVoxelMathBenchmarkNode_Source*>(B.GetNode())->Which = 1;
		StorePins(B);
		StorePins(AddNode<FVoxelTemplateNode_Add>(Graph, "Add"), {{"Input_0", FloatBuffer}, {"Input_1", FloatBuffer}, {"Result", FloatBuffer}});
		Link(Graph, "A", "Value", "Add", "Input_0");
		Link(Graph, "B", "Value", "Add", "Input_1");
		Link(Graph, "Add", "Result", "Output", "Value");

		UVoxelGraph* Asset = NewObject<UVoxelGraph>(GetTransientPackage());
		// Rooted, because the evaluator outlives this function and garbage collection would
		// otherwise be free to destroy the asset.
		Asset->AddToRoot();
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Graph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(nullptr, *Asset, FVoxelParameterOverrides(), FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelMathBenchmarkNode_Output::StaticStruct(), Environment);
		check(Evaluator.IsValid());
		return Evaluator;
	}

	void BM_AddInCompiledGraph(benchmark::State& State)
	{
		const FVoxelNodeEvaluator Evaluator = MakeAddEvaluator();
		for (auto _ : State)
		{
			// A new context and query per iteration, so the result is not taken over from the
			// previous one. Compiling happened before the loop and is not timed.
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelMathBenchmarkNode_Output>().ValuePin.GetSynchronous(Query);
			check(Value.GetBuffer() && Value.GetBuffer()->Num() == NumElements);
			benchmark::DoNotOptimize(Value.GetBuffer());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
	BENCHMARK(BM_AddInCompiledGraph)->Unit(benchmark::kMicrosecond);

	// The compiler's plain loop for the processor's kernel target, into a new output as the graph's.
	void BM_AddPlainLoop(benchmark::State& State)
	{
		using FAdd = void (*)(const float*, uint8, const float*, uint8, float*, int32);
		// Tested from widest to narrowest, so the first match is the widest build for this level:
		// at LevelAvx2 the first test fails and the second picks avx2.
		const int32 Level = VoxelKernels::DetectKernelTargetLevel();
		const FAdd Add = Level >= VoxelKernels::LevelAvx512Skx ? &KavriPlainLoops_avx512skx::AddFloat
			: Level >= VoxelKernels::LevelAvx2                 ? &KavriPlainLoops_avx2::AddFloat
			: Level >= VoxelKernels::LevelAvx                  ? &KavriPlainLoops_avx::AddFloat
															   : &KavriPlainLoops_sse4::AddFloat;
		// These are the graph's own source buffers, filled here before timing starts if no earlier
		// benchmark did so.
		const float* A = static_cast<const float*>(static_cast<const FVoxelTerminalBuffer*>(GetSourceBuffer(0).GetBuffer())->GetRawData());
		const float* B = static_cast<const float*>(static_cast<const FVoxelTerminalBuffer*>(GetSourceBuffer(1).GetBuffer())->GetRawData());
		for (auto _ : State)
		{
			// Allocated and freed inside the loop, so each iteration pays for its output as a
			// graph query does.
			float* Out = static_cast<float*>(FMemory::Malloc(NumElements * sizeof(float)));
			Add(A, 0, B, 0, Out, NumElements);
			benchmark::DoNotOptimize(Out);
			FMemory::Free(Out);
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
	BENCHMARK(BM_AddPlainLoop)->Unit(benchmark::kMicrosecond);

	// Source -> Add_1 -> ... -> Add_1000 -> output, each Add also adding the source: Vector pins.
	FVoxelSerializedGraph MakeVectorAddGraph()
	{
		const FVoxelPinType Vector = FVoxelPinType::Make<FVector>();
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		StorePins(AddNode<FVoxelMathBenchmarkNode_Vector>(Graph, "Source"));
		StorePins(AddNode<FVoxelMathBenchmarkNode_VectorOutput>(Graph, "Output"));
		FName Previous = "Source";
		for (int32 Index = 0; Index < 1000; Index++)
		{
			// Numbers start at 1, because an FName number of 0 means the name has none.
			const FName Name(TEXT("Add"), Index + 1);
			StorePins(AddNode<FVoxelTemplateNode_Add>(Graph, Name), {{"Input_0", Vector}, {"Input_1", Vector}, {"Result", Vector}});
			// The source calls its output Value and an Add calls it Result. The first Add takes
			// the source on both inputs, so the source ends up with 1,001 links.
			Link(Graph, Previous, Previous == "Source" ? FName("Value") : FName("Result"), Name, "Input_0");
			Link(Graph, "Source", "Value", Name, "Input_1");
			Previous = Name;
		}
		Link(Graph, Previous, "Result", "Output", "Value");
		return Graph;
	}

	void BM_CompileVectorAdds(benchmark::State& State)
	{
		FVoxelSerializedGraph SerializedGraph = MakeVectorAddGraph();
		for (auto _ : State)
		{
			bool bHasErrors = false;
			// Error messages set the flag, which the callback below hands to the passes. The flag
			// is declared first so that it outlives the consumer that refers to it.
			FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { bHasErrors |= Message->Severity == EVoxelMessageSeverity::Error; });
			// Built anew each time, so translation and passes start from an empty graph, while
			// SerializedGraph is reused by all iterations.
			FVoxelCompileGraph Graph(nullptr, SerializedGraph);
			bool bFlagA = false;
			bool bFlagB = false;
			const bool bCompiled = Graph.TranslateSerializedGraph(bFlagA, bFlagB) && RunVoxelCompilePasses(Graph, [&] { return bHasErrors; });
			check(bCompiled);
			benchmark::DoNotOptimize(Graph.GetNodes().Num());
		}
	}
	BENCHMARK(BM_CompileVectorAdds)->Unit(benchmark::kMicrosecond);

	void BM_DeepCopyVectorAddGraph(benchmark::State& State)
	{
		const FVoxelSerializedGraph Graph = MakeVectorAddGraph();
		for (auto _ : State)
		{
			// The copy is destroyed at the end of the iteration, so the measured time includes
			// freeing it.
			FVoxelSerializedGraph Copy = Graph;
			benchmark::DoNotOptimize(Copy.NodeNameToNode.Num());
		}
	}
	BENCHMARK(BM_DeepCopyVectorAddGraph)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
