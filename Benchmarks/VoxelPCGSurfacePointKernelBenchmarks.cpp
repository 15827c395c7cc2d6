#include "VoxelKernelBenchmarkUtilities.h"
#include "Kernels/VoxelNode_GenerateSurfacePoints2DKernels.h"
#include "References/VoxelSurfacePointsReference.h"

#include <benchmark/benchmark.h>

#include <vector>

// The surface point node's Collapse kernel: each variant, the entry point and the same steps as a
// plain scalar loop (separate multiplies and adds, the case branches taken per point) built with
// baseline flags. Heights are random within a cell of 100, so both reference axes and all four
// quaternion cases occur; items are points (four heights in, one quaternion out).

namespace
{
	using namespace KavriBenchmarks;

	constexpr float CellSize = 100.f;

	VOXEL_SCALAR void ScalarCollapse(const float* Heights, const int32 Num, const float Size, float* OutX, float* OutY, float* OutZ, float* OutW)
	{
		VOXEL_SCALAR_LOOP
		for (int32 Point = 0; Point < Num; Point++)
		{
			VoxelSurfacePointsReference::Collapse(false, Heights + int64(Point) * 4, Size, OutX[Point], OutY[Point], OutZ[Point], OutW[Point]);
		}
	}

	template <typename FunctionType>
	void Collapse(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<float>& Heights = SharedRandomValues<float>(int64(Num) * 4, 19, -150.f, 150.f);
		float* X = SharedOutputValues<float>(Num, 0);
		float* Y = SharedOutputValues<float>(Num, 1);
		float* Z = SharedOutputValues<float>(Num, 2);
		float* W = SharedOutputValues<float>(Num, 3);
		for (auto _ : State)
		{
			Function(Heights.data(), Num, CellSize, X, Y, Z, W);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}
}

VOXEL_KERNEL_VARIANT_BENCHMARKS(Collapse, VoxelNode_GenerateSurfacePoints2D_Collapse, ScalarCollapse, Arg(1000000)->Unit(benchmark::kMicrosecond))

BENCHMARK_MAIN();
