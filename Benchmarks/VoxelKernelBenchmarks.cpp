#include "VoxelArrayUtilitiesKernels.h"
#include "VoxelCpuFeatures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// Each kernel: its four variants, the entry point (dispatch included) and a plain scalar loop built with baseline flags.

namespace
{
	using VoxelKernels::FVoxelOctahedron;

	int32 MachineLevel()
	{
		static const int32 Level = VoxelKernels::ClassifyKernelTargetLevel(VoxelKernels::ReadCpuFeatures());
		return Level;
	}

	bool SkipUnsupported(benchmark::State& State, const int32 MinLevel)
	{
		if (MachineLevel() < MinLevel)
		{
			State.SkipWithError("this processor cannot run the variant");
			return true;
		}
		return false;
	}

	std::vector<float> RandomFloats(const int32 Num, const uint32 Seed)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<float> Distribution(-1.0f, 1.0f);
		std::vector<float> Values(static_cast<size_t>(Num));
		for (float& Value : Values)
		{
			Value = Distribution(Random);
		}
		return Values;
	}

	void ScalarGetMinMax(const float* Values, const int32 Num, float* OutMin, float* OutMax)
	{
		float Min = Values[0];
		float Max = Values[0];
		for (int32 Index = 0; Index < Num; Index++)
		{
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

	void ScalarMakeOctahedrons(const float* X, const float* Y, const float* Z, FVoxelOctahedron* Out, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float L2 = (X[Index] * X[Index] + Y[Index] * Y[Index]) + Z[Index] * Z[Index];
			float NX = 0.0f;
			float NY = 0.0f;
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
				const float FoldedX = (1.0f - std::fabs(PY)) * (PX >= 0.0f ? 1.0f : -1.0f);
				const float FoldedY = (1.0f - std::fabs(PX)) * (PY >= 0.0f ? 1.0f : -1.0f);
				PX = FoldedX;
				PY = FoldedY;
			}
			const auto Quantize = [](const float P) -> uint8
			{
				const float Scaled = std::floor((P * 0.5f + 0.5f) * 255.998992919921875f);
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
		const std::vector<float> Values = RandomFloats(Num, 1);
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

	template <typename FunctionType>
	void AllEqual(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<uint32> Values(static_cast<size_t>(Num), 0u);
		for (auto _ : State)
		{
			bool bResult = Function(Values.data(), Num, 0u);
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
		const std::vector<float> X = RandomFloats(Num, 2);
		const std::vector<float> Y = RandomFloats(Num, 3);
		const std::vector<float> Z = RandomFloats(Num, 4);
		std::vector<FVoxelOctahedron> Out(static_cast<size_t>(Num));
		for (auto _ : State)
		{
			Function(X.data(), Y.data(), Z.data(), Out.data(), Num);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}
}

#define VOXEL_KERNEL_BENCHMARKS(Runner, Kernel, Scalar) \
	BENCHMARK_CAPTURE(Runner, Kernel##_sse4, &Kernel##_sse4, VoxelKernels::LevelSse4)->Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20); \
	BENCHMARK_CAPTURE(Runner, Kernel##_avx, &Kernel##_avx, VoxelKernels::LevelAvx)->Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20); \
	BENCHMARK_CAPTURE(Runner, Kernel##_avx2, &Kernel##_avx2, VoxelKernels::LevelAvx2)->Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20); \
	BENCHMARK_CAPTURE(Runner, Kernel##_avx512skx, &Kernel##_avx512skx, VoxelKernels::LevelAvx512Skx)->Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20); \
	BENCHMARK_CAPTURE(Runner, Kernel, &Kernel, VoxelKernels::LevelSse4)->Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20); \
	BENCHMARK_CAPTURE(Runner, Kernel##_scalar, &Scalar, 0)->Arg(7)->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20);

VOXEL_KERNEL_BENCHMARKS(GetMinMax, ArrayUtilities_GetMinMax_float, ScalarGetMinMax)
VOXEL_KERNEL_BENCHMARKS(AllEqual, ArrayUtilities_AllEqual_uint32, ScalarAllEqual)
VOXEL_KERNEL_BENCHMARKS(MakeOctahedrons, ArrayUtilities_MakeOctahedrons_SOA, ScalarMakeOctahedrons)

BENCHMARK_MAIN();
