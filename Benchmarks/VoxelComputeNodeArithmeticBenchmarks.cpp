#include "Kernels/VoxelComputeNodeArithmeticKernels.h"
#include "Kernels/VoxelComputeNodeVectorKernels.h"
#include "Kernels/VoxelCpuFeatures.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "VoxelKernelPlainLoops.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Arithmetic and vector compute-node kernels: each variant, the entry point (dispatch included), a plain scalar
// loop, a loop that only reads as many bytes as the kernel moves, and per target the compiler's plain loop
// and the floor that reads and writes those bytes (VoxelKernelPlainLoops.h), in bytes per second (inputs read
// plus the output written), at 4096 and 2^16 elements (in cache) and 2^24 and 2^26 (past the last-level
// cache). All inputs vary.

using VoxelKernels::FVoxelInputBuffer;

namespace
{
	typedef void (FNodeKernel)(const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	VOXEL_SCALAR void ScalarAddFloat(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* A = static_cast<const float*>(Inputs[0].Data);
		const float* B = static_cast<const float*>(Inputs[1].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] + B[Index];
		}
	}

	VOXEL_SCALAR void ScalarMultiplyDouble(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const double* A = static_cast<const double*>(Inputs[0].Data);
		const double* B = static_cast<const double*>(Inputs[1].Data);
		double* Out = static_cast<double*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] * B[Index];
		}
	}

	VOXEL_SCALAR void ScalarMinInt32(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const int32* A = static_cast<const int32*>(Inputs[0].Data);
		const int32* B = static_cast<const int32*>(Inputs[1].Data);
		int32* Out = static_cast<int32*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = A[Index] < B[Index] ? A[Index] : B[Index];
		}
	}

	VOXEL_SCALAR void ScalarLength3DFloat(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* X = static_cast<const float*>(Inputs[0].Data);
		const float* Y = static_cast<const float*>(Inputs[1].Data);
		const float* Z = static_cast<const float*>(Inputs[2].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = std::sqrt((X[Index] * X[Index] + Y[Index] * Y[Index]) + Z[Index] * Z[Index]);
		}
	}

	// NumInputs varying inputs of ElementBytes each, seeded; integers take the bits of the random floats.
	void RunNode(benchmark::State& State, FNodeKernel* Function, const int32 MinLevel, const int32 NumInputs, const int32 ElementBytes)
	{
		if (KavriBenchmarks::SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		std::vector<FVoxelInputBuffer> Inputs;
		for (int32 Input = 0; Input < NumInputs; Input++)
		{
			const void* Data = ElementBytes == 4
				? static_cast<const void*>(KavriBenchmarks::SharedRandomValues<float>(Num, uint32(Input + 1), -100.0f, 100.0f).data())
				: static_cast<const void*>(KavriBenchmarks::SharedRandomValues<double>(Num, uint32(Input + 1), -100.0, 100.0).data());
			Inputs.push_back({Data, 0});
		}
		// The same pages for every variant and reference of a kernel.
		void* const Outputs[] = {KavriBenchmarks::SharedOutputValues<double>(Num, 0)};
		for (auto _ : State)
		{
			Function(Inputs.data(), Outputs, Num);
			benchmark::ClobberMemory();
		}
		State.SetBytesProcessed(State.iterations() * int64(Num) * (NumInputs + 1) * ElementBytes);
	}

	void ReadMemory(benchmark::State& State, const int64 BytesPerElement)
	{
		KavriBenchmarks::ReadBytes(State, State.range(0) * BytesPerElement);
	}
}

#define VOXEL_ARITHMETIC_BENCHMARKS(Kernel, Scalar, Plain, NumInputs, ElementBytes) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(RunNode, Kernel, Scalar, VOXEL_STREAMING_COUNTS, NumInputs, ElementBytes) \
	VOXEL_KERNEL_PLAIN_LOOP_BENCHMARKS(RunNode, Kernel, Plain, VOXEL_STREAMING_COUNTS, NumInputs, ElementBytes) \
	BENCHMARK_CAPTURE(ReadMemory, Kernel##_read, (NumInputs + 1) * ElementBytes)->VOXEL_STREAMING_COUNTS;

VOXEL_ARITHMETIC_BENCHMARKS(VoxelNode_VoxelComputeNode_Add_Float, ScalarAddFloat, AddFloatNode, 2, 4)
VOXEL_ARITHMETIC_BENCHMARKS(VoxelNode_VoxelComputeNode_Multiply_Double, ScalarMultiplyDouble, MultiplyDoubleNode, 2, 8)
VOXEL_ARITHMETIC_BENCHMARKS(VoxelNode_VoxelComputeNode_Min_Int32, ScalarMinInt32, MinInt32Node, 2, 4)
VOXEL_ARITHMETIC_BENCHMARKS(VoxelNode_VoxelComputeNode_Length_3D_Float, ScalarLength3DFloat, Length3DFloatNode, 3, 4)

BENCHMARK_MAIN();
