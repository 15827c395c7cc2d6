/*
 * Measures three array kernels: minimum and maximum, comparison of all elements with one value,
 * and octahedral packing of vectors. A runner template receives the function under test as a
 * pointer, so kernel variants, scalar loops and per-target plain loops go through the same timing
 * code. Inputs and outputs come from shared caches that hold one element count at a time.
 */
#include "Kernels/VoxelArrayUtilitiesKernels.h"
#include "VoxelArrayPlainLoops.h"
#include "VoxelKernelBenchmarkUtilities.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Each kernel: its four variants, the entry point (dispatch included), a plain scalar loop built with baseline
// flags, and per target the compiler's plain loop of the same operation built with that target's flags
// (VoxelArrayPlainLoops.h). Every variant and reference of a kernel runs on the same arrays.

namespace
{
	using namespace KavriBenchmarks;
	using VoxelKernels::FVoxelOctahedron;

	// Num must be at least 1, since the first element seeds both results before the loop.
	void ScalarGetMinMax(const float* Values, const int32 Num, float* OutMin, float* OutMax)
	{
		float Min = Values[0];
		float Max = Values[0];
		for (int32 Index = 0; Index < Num; Index++)
		{
			// A comparison with NaN is false, so a NaN element becomes the running minimum and the
			// next element replaces it in turn; the maximum behaves alike.
			Min = Min < Values[Index] ? Min : Values[Index];
			Max = Max > Values[Index] ? Max : Values[Index];
		}
		*OutMin = Min;
		*OutMax = Max;
	}

	bool ScalarAllEqual(const uint32* Values, const int32 Num, const uint32 Value)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			if (Values[Index] != Value)
			{
				return false;
			}
		}
		return true;
	}

	// Normalises the vector, divides by the sum of its absolute components to land on the
	// octahedron, folds the lower half outwards and packs X and Y into bytes. (0, 0, -1) projects
	// to (0, 0), folds to (1, 1) and is stored as {255, 255}.
	void ScalarMakeOctahedrons(const float* X, const float* Y, const float* Z, FVoxelOctahedron* Out, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float L2 = (X[Index] * X[Index] + Y[Index] * Y[Index]) + Z[Index] * Z[Index];
			float NX = 0.0f;
			float NY = 0.0f;
			// A zero vector keeps this default of (0, 0, 1), which avoids a division by zero and
			// packs to {127, 127}.
			float NZ = 1.0f;
			if (L2 != 0.0f)
			{
				const float S = 1.0f / std::sqrt(L2);
				NX = X[Index] * S;
				NY = Y[Index] * S;
				NZ = Z[Index] * S;
			}
			const float L1 = (std::fabs(NX) + std::fabs(NY)) + std::fabs(NZ);
			float PX = NX / L1;
			float PY = NY / L1;
			if (NZ <= 0.0f)
			{
				// Both folds read the unfolded PX and PY, so neither may be overwritten before the
				// other is computed.
				const float FoldedX = (1.0f - std::fabs(PY)) * (PX >= 0.0f ? 1.0f : -1.0f);
				const float FoldedY = (1.0f - std::fabs(PX)) * (PY >= 0.0f ? 1.0f : -1.0f);
				PX = FoldedX;
				PY = FoldedY;
			}
			const auto Quantize = [](const float P) -> uint8
			{
				// The factor lies just under 256: P = 1 floors to 255 rather than 256, P = 0 gives
				// 127 and P = -1 gives 0.
				const float Scaled = std::floor((P * 0.5f + 0.5f) * 255.998992919921875f);
				// Negated so that NaN also becomes 0, and clamped because converting an
				// out-of-range float to uint8 is undefined.
				return !(Scaled > 0.0f) ? 0 : Scaled > 255.0f ? 255 : uint8(Scaled);
			};
			Out[Index] = {Quantize(PX), Quantize(PY)};
		}
	}

	template <typename FunctionType>
	void GetMinMax(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<float>& Values = SharedRandomValues(Num, 1, -1.0f, 1.0f);
		float Min = 0;
		float Max = 0;
		for (auto _ : State)
		{
			Function(Values.data(), Num, &Min, &Max);
			benchmark::DoNotOptimize(Min);
			benchmark::DoNotOptimize(Max);
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}

	// The array holds zeros and is compared with 0, so no mismatch can end the scan early.
	template <typename FunctionType>
	void AllEqual(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		// Written once as zeros, and kept for the next run of the same count.
		const uint32* const Values = SharedOutputValues<uint32>(Num, 0);
		for (auto _ : State)
		{
			bool bResult = Function(Values, Num, 0u);
			benchmark::DoNotOptimize(bResult);
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}

	template <typename FunctionType>
	void MakeOctahedrons(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		// Holding three references at once works because the cache does not move its arrays, and
		// the equal count keeps it from being cleared between the calls.
		const std::vector<float>& X = SharedRandomValues(Num, 2, -1.0f, 1.0f);
		const std::vector<float>& Y = SharedRandomValues(Num, 3, -1.0f, 1.0f);
		const std::vector<float>& Z = SharedRandomValues(Num, 4, -1.0f, 1.0f);
		FVoxelOctahedron* const Out = SharedOutputValues<FVoxelOctahedron>(Num, 1);
		for (auto _ : State)
		{
			Function(X.data(), Y.data(), Z.data(), Out, Num);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}
}

#define VOXEL_KERNEL_SIZES Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20)

// Registers ten benchmarks per kernel, each at five sizes: four variants, the entry point, the
// scalar loop and four plain loops.
#define VOXEL_ARRAY_KERNEL_BENCHMARKS(Runner, Kernel, Scalar, Plain) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(Runner, Kernel, Scalar, VOXEL_KERNEL_SIZES) \
	VOXEL_KERNEL_REFERENCE_BENCHMARKS(Runner, Kernel, plain, Plain, VOXEL_KERNEL_SIZES)

VOXEL_ARRAY_KERNEL_BENCHMARKS(GetMinMax, ArrayUtilities_GetMinMax_float, ScalarGetMinMax, GetMinMaxFloat)
VOXEL_ARRAY_KERNEL_BENCHMARKS(AllEqual, ArrayUtilities_AllEqual_uint32, ScalarAllEqual, AllEqualUInt32)
VOXEL_ARRAY_KERNEL_BENCHMARKS(MakeOctahedrons, ArrayUtilities_MakeOctahedrons_SOA, ScalarMakeOctahedrons, MakeOctahedronsSoa)

BENCHMARK_MAIN();
