#include "VoxelBenchmarkMain.h"
#include "VoxelGraphBenchmarkGraphs.h"
#include "VoxelGraphRuntimeBenchmarkTypes.h"
#include "Nodes/VoxelVectorNodes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <immintrin.h>
#include <malloc.h>

// The vector template nodes in a compiled graph against plain C++: Output <- Length(positions),
// the Length template node expanded by the compiler into its typed node, over 32^3 positions,
// against the loop computing the same lengths into a new output.

namespace
{
	constexpr int32 NumPositions = 32 * 32 * 32;

	FVoxelNodeEvaluator MakeEvaluator()
	{
		using namespace VoxelGraphBenchmark;
		FVoxelSerializedGraph Graph;
		AddNode(Graph, FVoxelRuntimeBenchmarkNode_Output::StaticStruct(), "Output");
		AddNode(Graph, FVoxelRuntimeBenchmarkNode_Position::StaticStruct(), "Position");
		AddNode(Graph, FVoxelTemplateNode_Length::StaticStruct(), "Length", {
			{FVoxelTemplateNode_Length::VectorPinName, FVoxelPinType::Make<FVector>().GetBufferType()},
			{FVoxelTemplateNode_Length::ReturnValuePinName, FVoxelPinType::Make<float>().GetBufferType()}});
		Link(Graph, "Position", "Position", "Length", "Vector");
		Link(Graph, "Length", "ReturnValue", "Output", "Value");
		return VoxelGraphBenchmark::MakeEvaluator(Graph, FVoxelRuntimeBenchmarkNode_Output::StaticStruct());
	}

	void BM_LengthTemplate(benchmark::State& State)
	{
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator();
		const FVoxelVectorBuffer Positions = VoxelGraphBenchmark::MakePositions(NumPositions);
		for (auto _ : State)
		{
			const FVoxelRuntimePinValue Value = VoxelGraphBenchmark::EvaluateAtPositions<FVoxelRuntimeBenchmarkNode_Output>(Evaluator, Positions);
			check(Value.GetBuffer()->Num() == NumPositions);
			benchmark::DoNotOptimize(Value.GetBuffer());
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_LengthTemplate)->Unit(benchmark::kMicrosecond);

	// The reference: sqrt(x² + y² + z²) into a new output, eight at a time (a plain loop of sqrt
	// does not vectorise while sqrt may set errno).
	__attribute__((target("avx2"))) void Length(const float* X, const float* Y, const float* Z, float* Out, const int32 Num)
	{
		int32 Index = 0;
		for (; Index + 8 <= Num; Index += 8)
		{
			const __m256 VX = _mm256_loadu_ps(X + Index);
			const __m256 VY = _mm256_loadu_ps(Y + Index);
			const __m256 VZ = _mm256_loadu_ps(Z + Index);
			_mm256_storeu_ps(Out + Index, _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(VX, VX), _mm256_mul_ps(VY, VY)), _mm256_mul_ps(VZ, VZ))));
		}
		for (; Index < Num; Index++)
		{
			Out[Index] = std::sqrt(X[Index] * X[Index] + Y[Index] * Y[Index] + Z[Index] * Z[Index]);
		}
	}

	void BM_LengthTemplateReference(benchmark::State& State)
	{
		const FVoxelVectorBuffer Positions = VoxelGraphBenchmark::MakePositions(NumPositions);
		const float* X = static_cast<const float*>(Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Positions.Y.GetRawData());
		const float* Z = static_cast<const float*>(Positions.Z.GetRawData());
		for (auto _ : State)
		{
			float* Out = static_cast<float*>(FMemory::Malloc(NumPositions * sizeof(float)));
			Length(X, Y, Z, Out, NumPositions);
			benchmark::DoNotOptimize(Out);
			FMemory::Free(Out);
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_LengthTemplateReference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunVoxelBenchmarks(argc, argv);
}
