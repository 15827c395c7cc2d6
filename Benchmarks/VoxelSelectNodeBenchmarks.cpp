#include "VoxelBenchmarkMain.h"
#include "VoxelSelectNodeBenchmarkTypes.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelNode_Select.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

// Select on a per-element bool index, half the elements each way, between two noise branches,
// against the work it saves: both branches over every element and a plain loop choosing between
// them. The select splits the query, so each branch runs over its own half only, and merges the
// halves back; the goal is at most 0.7 of the reference's time.

namespace
{
	constexpr int32 NumPositions = 32 * 32 * 32;

	FVoxelNodeEvaluator MakeEvaluator()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelSelectBenchmarkNode_Output>("Output");
		Builder.AddNode<FVoxelSelectBenchmarkNode_Condition>("Condition");
		for (const int32 Seed : {1, 2})
		{
			FVoxelSerializedNode& Noise = Builder.AddNode<FVoxelSelectBenchmarkNode_Noise>(FName(TEXT("Noise"), Seed));
			Noise.VoxelNode.Get<FVoxelSelectBenchmarkNode_Noise>().Seed = Seed;
		}
		FVoxelSerializedNode& SelectNode = Builder.AddNode<FVoxelNode_Select>("Select");
		FVoxelNode_Select& Select = SelectNode.VoxelNode.Get<FVoxelNode_Select>();
		Select.PromotePin(Select.GetPin("Result"), FVoxelPinType::Make<float>().GetBufferType());
		Select.FixupValuePins();
		FVoxelSerializedGraphBuilder::StorePins(SelectNode);
		Builder.Link("Condition", "Value", "Select", "Index");
		Builder.Link(FName(TEXT("Noise"), 1), "Value", "Select", "False");
		Builder.Link(FName(TEXT("Noise"), 2), "Value", "Select", "True");
		Builder.Link("Select", "Result", "Output", "Value");

		UVoxelGraph* Asset = NewObject<UVoxelGraph>(GetTransientPackage());
		Asset->AddToRoot();
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(nullptr, *Asset, FVoxelParameterOverrides(), FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelSelectBenchmarkNode_Output::StaticStruct(), Environment);
		check(Evaluator.IsValid());
		return Evaluator;
	}

	FVoxelVectorBuffer MakePositions()
	{
		FVoxelVectorBuffer Positions;
		Positions.Allocate(NumPositions);
		for (int32 Index = 0; Index < NumPositions; Index++)
		{
			Positions.X.Edit(Index) = float(Index % 32);
			Positions.Y.Edit(Index) = float(Index / 32 % 32);
			Positions.Z.Edit(Index) = float(Index / 1024);
		}
		return Positions;
	}

	void BM_SelectPerElement(benchmark::State& State)
	{
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator();
		const FVoxelVectorBuffer Positions = MakePositions();
		for (auto _ : State)
		{
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
			const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelSelectBenchmarkNode_Output>().ValuePin.GetSynchronous(Query);
			check(Value.GetBuffer()->Num() == NumPositions);
			benchmark::DoNotOptimize(Value.GetBuffer());
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_SelectPerElement)->Unit(benchmark::kMicrosecond);

	// The reference: both branches over every element, then the choice element by element.
	void BM_SelectPerElementReference(benchmark::State& State)
	{
		const FVoxelVectorBuffer Positions = MakePositions();
		const float* X = static_cast<const float*>(Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Positions.Y.GetRawData());
		const float* Z = static_cast<const float*>(Positions.Z.GetRawData());
		TArray<float> A;
		TArray<float> B;
		A.SetNumUninitialized(NumPositions);
		B.SetNumUninitialized(NumPositions);
		for (auto _ : State)
		{
			VoxelSelectNodeBenchmark::Noise(X, Y, Z, 1, A.GetData(), NumPositions);
			VoxelSelectNodeBenchmark::Noise(X, Y, Z, 2, B.GetData(), NumPositions);
			float* Out = static_cast<float*>(FMemory::Malloc(NumPositions * sizeof(float)));
			for (int32 Index = 0; Index < NumPositions; Index++)
			{
				Out[Index] = X[Index] < 16.f ? B[Index] : A[Index];
			}
			benchmark::DoNotOptimize(Out);
			FMemory::Free(Out);
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_SelectPerElementReference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	// As the runtime benchmark: buffers of a query come from the heap, not from fresh mappings
	// whose page faults would be timed with them.
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunVoxelBenchmarks(argc, argv);
}
