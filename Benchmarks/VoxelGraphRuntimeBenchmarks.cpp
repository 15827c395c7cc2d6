/*
 * Times three pieces of runtime work, each beside a hand-written reference that reports the same
 * item count, so that items per second compare directly. Kernels are registered during static
 * initialisation, before main can build a graph that uses them. Evaluators, environments and input
 * positions are prepared ahead of the timed loops, while the creation of outputs is timed along
 * with the work. The graph and its reference share Scale, and the two position benchmarks share
 * PositionTransform, so that both sides compute the same values.
 */
#include "VoxelBenchmarkMain.h"
#include "VoxelGraphBenchmarkGraphs.h"
#include "VoxelGraphRuntimeBenchmarkTypes.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Kernels/VoxelComputeNodeArithmeticKernels.h"
#include "Kernels/VoxelComputeNodeVectorKernels.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <immintrin.h>
#include <malloc.h>
#include <functional>
#include <vector>

// The graph runtime against plain C++ doing the same work: a compiled graph (positions -> length
// -> x scale -> output) over 32^3 positions against the loop computing the same values; queueing
// and running empty task records against a vector of std::function; local 64-bit to world 32-bit
// positions against a loop transforming each position.

namespace
{
	constexpr int32 NumPositions = 32 * 32 * 32;
	constexpr float Scale = 2.5f;

	// The key is the struct name without its leading F, as Unreal reports it, so renaming the node
	// struct means changing this string as well.
	const FVoxelComputeNodeKernelRegistration GLength(TEXT("VoxelRuntimeBenchmarkNode_Length"), &VoxelNode_VoxelComputeNode_Length_3D_Float);
	const FVoxelComputeNodeKernelRegistration GMultiply(TEXT("VoxelRuntimeBenchmarkNode_Multiply"), &VoxelNode_VoxelComputeNode_Multiply_Float);

	FVoxelNodeEvaluator MakeEvaluator()
	{
		using namespace VoxelGraphBenchmark;
		FVoxelSerializedGraph Graph;
		AddNode(Graph, FVoxelRuntimeBenchmarkNode_Output::StaticStruct(), "Output");
		AddNode(Graph, FVoxelRuntimeBenchmarkNode_Position::StaticStruct(), "Position");
		AddNode(Graph, FVoxelRuntimeBenchmarkNode_Length::StaticStruct(), "Length");
		// B gets no link below, so its default value supplies the factor. It is the same Scale
		// that the reference loop uses.
		AddNode(Graph, FVoxelRuntimeBenchmarkNode_Multiply::StaticStruct(), "Multiply").InputPins["B"].DefaultValue = FVoxelPinValue::Make(Scale);
		Link(Graph, "Position", "Position", "Length", "Value");
		Link(Graph, "Length", "ReturnValue", "Multiply", "A");
		Link(Graph, "Multiply", "ReturnValue", "Output", "Value");
		// The qualification is needed: without it the name would find this function, which takes
		// no arguments.
		return VoxelGraphBenchmark::MakeEvaluator(Graph, FVoxelRuntimeBenchmarkNode_Output::StaticStruct());
	}

	void BM_CompiledGraph(benchmark::State& State)
	{
		// Building the graph and its evaluator happens once, outside the timing; only the
		// evaluation is measured.
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator();
		const FVoxelVectorBuffer Positions = VoxelGraphBenchmark::MakePositions(NumPositions);
		for (auto _ : State)
		{
			const FVoxelRuntimePinValue Value = VoxelGraphBenchmark::EvaluateAtPositions<FVoxelRuntimeBenchmarkNode_Output>(Evaluator, Positions);
			// The item count below is right only if the result holds one value per position.
			check(Value.GetBuffer()->Num() == NumPositions);
			benchmark::DoNotOptimize(Value.GetBuffer());
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_CompiledGraph)->Unit(benchmark::kMicrosecond);

	// The reference: the same values from the same inputs into a new output, eight at a time (a
	// plain loop of sqrt does not vectorise while sqrt may set errno).
	__attribute__((target("avx2"))) void LengthTimesScale(const float* X, const float* Y, const float* Z, float* Out, const int32 Num)
	{
		const __m256 ScaleLanes = _mm256_set1_ps(Scale);
		int32 Index = 0;
		// Runs while a whole group of eight still fits: for Num = 19 it covers 0 to 15 and the
		// loop after it takes 16 to 18. The 32768 positions divide evenly, so that second loop has
		// nothing to do here.
		for (; Index + 8 <= Num; Index += 8)
		{
			// Unaligned loads, so the inputs need no particular alignment.
			const __m256 VX = _mm256_loadu_ps(X + Index);
			const __m256 VY = _mm256_loadu_ps(Y + Index);
			const __m256 VZ = _mm256_loadu_ps(Z + Index);
			const __m256 Squared = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(VX, VX), _mm256_mul_ps(VY, VY)), _mm256_mul_ps(VZ, VZ));
			_mm256_storeu_ps(Out + Index, _mm256_mul_ps(_mm256_sqrt_ps(Squared), ScaleLanes));
		}
		for (; Index < Num; Index++)
		{
			Out[Index] = std::sqrt(X[Index] * X[Index] + Y[Index] * Y[Index] + Z[Index] * Z[Index]) * Scale;
		}
	}

	void BM_CompiledGraphReference(benchmark::State& State)
	{
		const FVoxelVectorBuffer Positions = VoxelGraphBenchmark::MakePositions(NumPositions);
		const float* X = static_cast<const float*>(Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Positions.Y.GetRawData());
		const float* Z = static_cast<const float*>(Positions.Z.GetRawData());
		for (auto _ : State)
		{
			// Allocated and freed within the timed loop, so each iteration also pays for a new
			// block of 131072 bytes.
			float* Out = static_cast<float*>(FMemory::Malloc(NumPositions * sizeof(float)));
			LengthTimesScale(X, Y, Z, Out, NumPositions);
			// Lets the pointer escape before the block is freed; otherwise the compiler could drop
			// the stores as never read.
			benchmark::DoNotOptimize(Out);
			FMemory::Free(Out);
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_CompiledGraphReference)->Unit(benchmark::kMicrosecond);

	// Queued TaskBatch at a time (the argument), then run.
	constexpr int32 NumTasks = 1000000;

	void BM_TaskRecords(benchmark::State& State)
	{
		FVoxelGraphEnvironment Environment(nullptr, MakeShared<FVoxelCompiledGraph>(), {}, FTransform::Identity, false);
		FVoxelCompiledTerminalGraph Graph;
		FVoxelGraphContext Context(Environment, Graph, FVoxelDependencyCollector::Null);
		const int32 TaskBatch = int32(State.range(0));
		int32 Count = 0;
		for (auto _ : State)
		{
			// The division drops a remainder, so the batch size must divide NumTasks for the item
			// count to be right. Of the sizes used, 1 gives 1000000 batches and 1000 gives 1000.
			for (int32 Batch = 0; Batch < NumTasks / TaskBatch; Batch++)
			{
				for (int32 Index = 0; Index < TaskBatch; Index++)
				{
					// The task captures one reference and does no arithmetic, which leaves mainly
					// the cost of storing and calling it.
					Context.QueueTask([&Count] { benchmark::DoNotOptimize(Count); });
				}
				// Run once per batch, so the argument sets how many tasks are waiting at a time.
				Context.RunTasks();
			}
		}
		State.SetItemsProcessed(State.iterations() * NumTasks);
	}
	BENCHMARK(BM_TaskRecords)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

	void BM_TaskRecordsReference(benchmark::State& State)
	{
		const int32 TaskBatch = int32(State.range(0));
		std::vector<std::function<void()>> Tasks;
		// Reserving a full batch up front means the vector itself does not reallocate inside the
		// timed loop.
		Tasks.reserve(TaskBatch);
		int32 Count = 0;
		for (auto _ : State)
		{
			for (int32 Batch = 0; Batch < NumTasks / TaskBatch; Batch++)
			{
				for (int32 Index = 0; Index < TaskBatch; Index++)
				{
					Tasks.emplace_back([&Count] { benchmark::DoNotOptimize(Count); });
				}
				for (const std::function<void()>& Task : Tasks)
				{
					Task();
				}
				// Destroys the functions but keeps the capacity, so the next batch fills the same
				// storage.
				Tasks.clear();
			}
		}
		State.SetItemsProcessed(State.iterations() * NumTasks);
	}
	BENCHMARK(BM_TaskRecordsReference)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

	// Scales by 2, turns by 0.5 radians about Z, then translates: (1, 0, 0) becomes (2, 0, 0),
	// then about (1.755, 0.959, 0), then (101.755, 200.959, 300).
	const FTransform PositionTransform(FQuat(FVector(0, 0, 1), 0.5), FVector(100, 200, 300), FVector(2));

	FVoxelDoubleVectorBuffer MakeDoublePositions()
	{
		FVoxelDoubleVectorBuffer Positions;
		Positions.Allocate(NumPositions);
		double* X = static_cast<double*>(Positions.X.GetRawData());
		double* Y = static_cast<double*>(Positions.Y.GetRawData());
		double* Z = static_cast<double*>(Positions.Z.GetRawData());
		for (int32 Index = 0; Index < NumPositions; Index++)
		{
			// Unpacks the index into a 32 x 32 x 32 grid with X running fastest: 5000 = 4 * 1024 +
			// 28 * 32 + 8 gives (8, 28, 4).
			X[Index] = Index % 32;
			Y[Index] = Index / 32 % 32;
			Z[Index] = Index / 1024;
		}
		return Positions;
	}

	void BM_LocalDoubleToWorldFloat(benchmark::State& State)
	{
		FVoxelGraphEnvironment Environment(nullptr, MakeShared<FVoxelCompiledGraph>(), {}, PositionTransform, false);
		FVoxelCompiledTerminalGraph Graph;
		const FVoxelDoubleVectorBuffer Positions = MakeDoublePositions();
		for (auto _ : State)
		{
			// Context and query are made anew each time, so nothing stored in them carries over to
			// the next iteration.
			FVoxelGraphContext Context(Environment, Graph, FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context.MakeQuery();
			FVoxelGraphParameters::FPosition3D& Position = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
			Position.SetLocalDouble(Positions);
			const FVoxelVectorBuffer World = Position.GetWorldFloat(Query);
			benchmark::DoNotOptimize(World.X.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_LocalDoubleToWorldFloat)->Unit(benchmark::kMicrosecond);

	// The reference: each position through the transform in double, stored as floats.
	__attribute__((target("avx2"))) void TransformPositions(const double* X, const double* Y, const double* Z, const FMatrix& Matrix, float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			const double PX = X[Index];
			const double PY = Y[Index];
			const double PZ = Z[Index];
			// Unreal matrices multiply row vectors, so each output reads down a column and the
			// translation sits in row 3. The sum is formed in double and rounded to float once, at
			// the end.
			OutX[Index] = float(PX * Matrix.M[0][0] + PY * Matrix.M[1][0] + PZ * Matrix.M[2][0] + Matrix.M[3][0]);
			OutY[Index] = float(PX * Matrix.M[0][1] + PY * Matrix.M[1][1] + PZ * Matrix.M[2][1] + Matrix.M[3][1]);
			OutZ[Index] = float(PX * Matrix.M[0][2] + PY * Matrix.M[1][2] + PZ * Matrix.M[2][2] + Matrix.M[3][2]);
		}
	}

	void BM_LocalDoubleToWorldFloatReference(benchmark::State& State)
	{
		const FVoxelDoubleVectorBuffer Positions = MakeDoublePositions();
		const double* X = static_cast<const double*>(Positions.X.GetRawData());
		const double* Y = static_cast<const double*>(Positions.Y.GetRawData());
		const double* Z = static_cast<const double*>(Positions.Z.GetRawData());
		// The matrix is built once, so the loop does not pay for converting the rotation.
		const FMatrix Matrix = PositionTransform.ToMatrixWithScale();
		for (auto _ : State)
		{
			// The three vectors are zero-filled on creation and freed at the end of the iteration,
			// both within the timing.
			std::vector<float> OutX(NumPositions);
			std::vector<float> OutY(NumPositions);
			std::vector<float> OutZ(NumPositions);
			TransformPositions(X, Y, Z, Matrix, OutX.data(), OutY.data(), OutZ.data(), NumPositions);
			benchmark::DoNotOptimize(OutX.data());
			benchmark::DoNotOptimize(OutY.data());
			benchmark::DoNotOptimize(OutZ.data());
		}
		State.SetItemsProcessed(State.iterations() * NumPositions);
	}
	BENCHMARK(BM_LocalDoubleToWorldFloatReference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	// Lets the heap keep up to 256 MiB of free memory at its top instead of returning it to the
	// system, so that loops which allocate and free on every iteration need not fault the same
	// pages in again. It must be set before the benchmarks run.
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunVoxelBenchmarks(argc, argv);
}
