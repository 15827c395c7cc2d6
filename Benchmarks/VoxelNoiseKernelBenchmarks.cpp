/*
 * Times vectorized noise kernels and their scalar references on identical points through shared
 * runners. RunNoise packs positions and constants into an ordered list of input buffers, and the
 * kernels and scalar loops pick their inputs by position in that list, so the order is a contract
 * between them. The layered kernels take separate arguments instead and have a runner each. The
 * macros register every kernel with its scalar counterpart for the three point sets, and the
 * runners leave early when the required instruction level is not supported.
 */
#include "VoxelComputeNodeNoiseKernels.h"
#include "VoxelNodeAdvancedNoiseKernels.h"
#include "VoxelNodeDomainWarpKernels.h"
#include "VoxelCpuFeatures.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "VoxelLayeredNoiseReference.h"
#include "VoxelNoiseReference.h"

#include <benchmark/benchmark.h>

#include <vector>

// The ten compute-node noise kernels (value, Perlin, simplex, cellular and true-distance cellular, in 2D and
// 3D) on one thread: each variant, the entry point (dispatch included) and the scalar reference the tests hold
// the variants to, in points per second. Three point sets: 8192 points along the diagonal, each coordinate
// 0.6 i (consecutive points 0.6 apart on every axis), one 32^3 chunk grid, and 2^20 random points; the 2D
// kernels take x and y. FeatureScale 100, Amplitude 1, Jitter 1 and the seed are constant inputs, as a graph
// usually passes them.

using VoxelKernels::FVoxelInputBuffer;

namespace
{
	// A function type, not a pointer, so runners take FNoiseKernel*. Outputs holds one array per
	// output, each with room for Num values.
	typedef void (FNoiseKernel)(const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	// The values are the benchmark arguments 0 to 2, cast directly in the runners, so the order
	// here must match the registered range.
	enum class EPoints : int64
	{
		Diagonal,
		ChunkGrid,
		Random,
	};

	// The three arrays have equal length. Z is filled for 2D kernels too, but RunNoise does not
	// pass it to them.
	struct FPoints
	{
		std::vector<float> X;
		std::vector<float> Y;
		std::vector<float> Z;
	};

	FPoints MakePoints(const EPoints Kind)
	{
		FPoints Points;
		switch (Kind)
		{
		case EPoints::Diagonal:
			// The last point is at 0.6 * 8191 = 4914.6, about 49 units of noise space once divided
			// by the FeatureScale.
			for (int32 Index = 0; Index < 8192; Index++)
			{
				Points.X.push_back(0.6f * float(Index));
			}
			Points.Y = Points.X;
			Points.Z = Points.X;
			break;
		case EPoints::ChunkGrid:
			// X varies fastest. The 32768 coordinates run from 0 to 31, which is at most 0.31
			// after scaling, so neighbouring points share most of their lattice work.
			for (int32 Z = 0; Z < 32; Z++)
			{
				for (int32 Y = 0; Y < 32; Y++)
				{
					for (int32 X = 0; X < 32; X++)
					{
						Points.X.push_back(float(X));
						Points.Y.push_back(float(Y));
						Points.Z.push_back(float(Z));
					}
				}
			}
			break;
		case EPoints::Random:
			// The second argument differs per axis so that the coordinates are not copies of each
			// other. The range of ±1000 becomes ±10 after scaling, which scatters consecutive
			// points over many noise cells.
			Points.X = KavriBenchmarks::RandomValues<float>(1 << 20, 1, -1000.0f, 1000.0f);
			Points.Y = KavriBenchmarks::RandomValues<float>(1 << 20, 2, -1000.0f, 1000.0f);
			Points.Z = KavriBenchmarks::RandomValues<float>(1 << 20, 3, -1000.0f, 1000.0f);
			break;
		}
		return Points;
	}

	// These are objects with an address because kernels receive constants through pointers, just
	// like the position arrays.
	const float Amplitude = 1.0f;
	const float FeatureScale = 100.0f;
	const float Jitter = 1.0f;
	const uint32 Seed = 1337;

	// The reference loops read the inputs as a kernel does: positions per point, the rest constant.
	template <int32 Dimensions, bool bCellular, typename FBase>
	VOXEL_SCALAR void ScalarNoise(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FBase Base)
	{
		// Inputs are the positions, then amplitude, scale, jitter for cellular kernels, and the
		// seed last. The seed is thus at index 4 for plain 2D, 5 for plain 3D or cellular 2D, and
		// 6 for cellular 3D.
		const float* X = static_cast<const float*>(Inputs[0].Data);
		const float* Y = static_cast<const float*>(Inputs[1].Data);
		// In 2D there is no Z buffer, and index 2 holds the single amplitude value. Pointing Z at
		// the Y array keeps the per-point read below within bounds; the 2D lambdas ignore the
		// value.
		const float* Z = static_cast<const float*>(Inputs[Dimensions == 3 ? 2 : 1].Data);
		const float A = *static_cast<const float*>(Inputs[Dimensions].Data);
		const float S = *static_cast<const float*>(Inputs[Dimensions + 1].Data);
		// Without jitter the seed sits in this slot, so it must not be read as a float.
		const float J = bCellular ? *static_cast<const float*>(Inputs[Dimensions + 2].Data) : 0.0f;
		const uint32 NodeSeed = *static_cast<const uint32*>(Inputs[Dimensions + (bCellular ? 3 : 2)].Data);
		float* Out = static_cast<float*>(Outputs[0]);
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Coordinates are divided by the scale before the noise and the result is multiplied
			// by the amplitude after it.
			Out[Index] = A * Base(NodeSeed, X[Index] / S, Y[Index] / S, Z[Index] / S, J);
		}
	}

	namespace Ref = VoxelNoiseReference;

	// This wrapper and the seven after it give a reference function the kernel signature, so that
	// RunNoise can call it like any variant. The template arguments must match the inputs that
	// RunNoise packs.
	void ScalarValue2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		// In these lambdas S is the seed; in ScalarNoise the same letter is the feature scale.
		ScalarNoise<2, false>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float, float) { return Ref::Value2D(Ref::Unfused, S, X, Y); });
	}

	void ScalarValue3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<3, false>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float Z, float) { return Ref::Value3D(Ref::Unfused, S, X, Y, Z); });
	}

	void ScalarPerlin2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<2, false>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float, float) { return Ref::Perlin2D(Ref::Unfused, S, X, Y); });
	}

	void ScalarPerlin3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<3, false>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float Z, float) { return Ref::Perlin3D(Ref::Unfused, S, X, Y, Z); });
	}

	void ScalarSimplex2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<2, false>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float, float) { return Ref::Simplex2D(Ref::Unfused, S, X, Y); });
	}

	void ScalarSimplex3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<3, false>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float Z, float) { return Ref::Simplex3D(Ref::Unfused, S, X, Y, Z); });
	}

	// Passing true for bCellular makes ScalarNoise read the jitter and look for the seed one slot
	// later.
	void ScalarCellular2D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<2, true>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float, float J) { return Ref::Cellular2D(Ref::Unfused, S, X, Y, J); });
	}

	void ScalarCellular3D(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		ScalarNoise<3, true>(Inputs, Outputs, Num, [](uint32 S, float X, float Y, float Z, float J) { return Ref::Cellular3D(Ref::Unfused, S, X, Y, Z, J); });
	}

	// Outputs: Value, the cell's position, then per rank the neighbour's position and distance, in world units.
	template <int32 D>
	constexpr int32 NumTrueDistanceOutputs = 4 * D + 4;

	// Scalar loop for the kernels with many outputs. The count is 1 value, D cell coordinates and
	// 3 ranks of D + 1 values, or 4 * D + 4: 12 arrays in 2D and 16 in 3D.
	template <int32 D>
	VOXEL_SCALAR void ScalarTrueDistanceCellular(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		const float* Positions[D];
		for (int32 Axis = 0; Axis < D; Axis++)
		{
			Positions[Axis] = static_cast<const float*>(Inputs[Axis].Data);
		}
		// Same order as the cellular inputs above: amplitude, scale, jitter and seed follow the D
		// positions.
		const float A = *static_cast<const float*>(Inputs[D].Data);
		const float S = *static_cast<const float*>(Inputs[D + 1].Data);
		const float J = *static_cast<const float*>(Inputs[D + 2].Data);
		const uint32 NodeSeed = *static_cast<const uint32*>(Inputs[D + 3].Data);
		float* Out[NumTrueDistanceOutputs<D>];
		for (int32 Output = 0; Output < NumTrueDistanceOutputs<D>; Output++)
		{
			Out[Output] = static_cast<float*>(Outputs[Output]);
		}
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			float P[D];
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				P[Axis] = Positions[Axis][Index] / S;
			}
			const Ref::TTrueDistance<D> Cellular = Ref::TrueDistanceCellular<D>(Ref::Unfused, NodeSeed, P, J);
			// Steps through the output arrays in their fixed order. In 2D, 0 is the value, 1 and 2
			// the cell, 3 to 5 the first neighbour and its distance, 6 to 8 the second and 9 to 11
			// the third.
			int32 Output = 0;
			// The value is the first distance times the amplitude; the same distance appears again
			// below, multiplied by the scale.
			Out[Output++][Index] = A * Cellular.Distances[0];
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				// The reference worked on positions divided by S, so multiplying by S brings its
				// results back to world units.
				Out[Output++][Index] = S * Cellular.Cell[Axis];
			}
			for (int32 Rank = 0; Rank < 3; Rank++)
			{
				for (int32 Axis = 0; Axis < D; Axis++)
				{
					Out[Output++][Index] = S * Cellular.Neighbors[Rank][Axis];
				}
				Out[Output++][Index] = S * Cellular.Distances[Rank];
			}
		}
	}

	// Dimensions and bCellular decide which buffers are packed, and NumOutputs how many arrays the
	// function may write. All three must fit the function, which has no other way to learn the
	// layout.
	void RunNoise(benchmark::State& State, FNoiseKernel* Function, const int32 MinLevel, const int32 Dimensions, const bool bCellular,
		const int32 NumOutputs = 1)
	{
		// Checked first, so an unsupported variant is never called and no points are generated for
		// it.
		if (KavriBenchmarks::SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const FPoints Points = MakePoints(EPoints(State.range(0)));
		const int32 Num = int32(Points.X.size());
		// The second member is 0 for an array with one value per point and 1 for a single
		// constant.
		std::vector<FVoxelInputBuffer> Inputs{{Points.X.data(), 0}, {Points.Y.data(), 0}};
		if (Dimensions == 3)
		{
			Inputs.push_back({Points.Z.data(), 0});
		}
		Inputs.push_back({&Amplitude, 1});
		Inputs.push_back({&FeatureScale, 1});
		if (bCellular)
		{
			Inputs.push_back({&Jitter, 1});
		}
		Inputs.push_back({&Seed, 1});
		// Allocated before the timed loop, so the measurement leaves out allocation.
		std::vector<std::vector<float>> Out(static_cast<size_t>(NumOutputs), std::vector<float>(static_cast<size_t>(Num)));
		std::vector<void*> Outputs;
		for (std::vector<float>& Values : Out)
		{
			// These pointers stay valid because neither Out nor its inner vectors are resized
			// afterwards.
			Outputs.push_back(Values.data());
		}
		for (auto _ : State)
		{
			Function(Inputs.data(), Outputs.data(), Num);
			// Makes the compiler treat the outputs as read, so the writes of each iteration are
			// kept.
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * int64(Num));
	}
}

// Arguments: 0 the diagonal, 1 the chunk grid, 2 the random points.
#define VOXEL_NOISE_BENCHMARKS(Kernel, Scalar, Dimensions, bCellular) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(RunNoise, Kernel, Scalar, DenseRange(0, 2)->Unit(benchmark::kMicrosecond), Dimensions, bCellular)

// The last two arguments go on to RunNoise and must agree with the template arguments of the
// scalar function named beside them.
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_ValueNoise2D, ScalarValue2D, 2, false)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_ValueNoise3D, ScalarValue3D, 3, false)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_PerlinNoise2D, ScalarPerlin2D, 2, false)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_PerlinNoise3D, ScalarPerlin3D, 3, false)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_SimplexNoise2D, ScalarSimplex2D, 2, false)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_SimplexNoise3D, ScalarSimplex3D, 3, false)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_CellularNoise2D, ScalarCellular2D, 2, true)
VOXEL_NOISE_BENCHMARKS(VoxelNode_VoxelComputeNode_CellularNoise3D, ScalarCellular3D, 3, true)

// The true-distance kernels write all their outputs.
#define VOXEL_TRUE_DISTANCE_BENCHMARKS(Kernel, Dimensions) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(RunNoise, Kernel, ScalarTrueDistanceCellular<Dimensions>, DenseRange(0, 2)->Unit(benchmark::kMicrosecond), \
		Dimensions, true, NumTrueDistanceOutputs<Dimensions>)

VOXEL_TRUE_DISTANCE_BENCHMARKS(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise2D, 2)
VOXEL_TRUE_DISTANCE_BENCHMARKS(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise3D, 3)

// The layered kernels on the same point sets: AdvancedNoise3D with four Perlin octaves (smooth, billowy, ridged,
// smooth) of constant strengths, and DomainWarp3D with four octaves and a constant Gain whose normalization is
// passed, as the nodes pass them; Lacunarity 2, Gain 0.5 and the rest as above.
namespace
{
	// Taken from the kernel declarations, so a scalar function with a different signature fails to
	// compile when passed to its runner.
	typedef decltype(VoxelNode_AdvancedNoise3D) FAdvancedNoise3D;
	typedef decltype(VoxelNode_DomainWarp3D) FDomainWarp3D;

	const float Lacunarity = 2.0f;
	const float Gain = 0.5f;
	const float WeightedStrength = 0.0f;
	// Types 0, 1, 2 and 0 in order, each octave with half the strength of the one before. The
	// runner passes the length 4 as a literal, which must follow any change here.
	const VoxelKernels::FOctave LayeredOctaves[] = {{0, 1, 1.0f, nullptr}, {1, 1, 0.5f, nullptr}, {2, 1, 0.25f, nullptr}, {0, 1, 0.125f, nullptr}};
	// 1 / (1 + 0.5 + 0.25 + 0.125), as the node computes it.
	const float WarpNormalization = 1.0f / 1.875f;

	// The unnamed uint8 parameters are the per-point or constant flags. They are ignored: X, Y and
	// Z are read per point and the rest from their first element, so callers must pass the inputs
	// in the form that RunAdvancedNoise3D uses.
	VOXEL_SCALAR void ScalarAdvancedNoise3D(const float* X, uint8, const float* Y, uint8, const float* Z, uint8, const float* InAmplitude, uint8,
		const float* InFeatureScale, uint8, const float* InLacunarity, uint8, const float* InGain, uint8, const float* InJitter, uint8,
		const VoxelKernels::FOctave* Octaves, const int32 NumOctaves, const int32 InSeed, float* Value, const int32 Num)
	{
		// The reference takes types and strengths as separate vectors. They are unpacked once per
		// call, which spreads the cost over all the points.
		std::vector<int32> Types;
		std::vector<float> Strengths;
		for (int32 Octave = 0; Octave < NumOctaves; Octave++)
		{
			Types.push_back(Octaves[Octave].Type);
			Strengths.push_back(Octaves[Octave].ConstantStrength);
		}
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			// The reference finds its inputs by position, so this order must stay as it is.
			const float In[] = {X[Index], Y[Index], Z[Index], *InAmplitude, *InFeatureScale, *InLacunarity, *InGain, *InJitter};
			Value[Index] = VoxelLayeredNoiseReference::LayeredReference<3>(false, In, Types, Strengths, NumOctaves, InSeed);
		}
	}

	// Ignores the flags in the same way, with the strength in the last input slot where the noise
	// version has its jitter.
	VOXEL_SCALAR void ScalarDomainWarp3D(const float* X, uint8, const float* Y, uint8, const float* Z, uint8, const float* InAmplitude, uint8,
		const float* InFeatureScale, uint8, const float* InLacunarity, uint8, const float* InGain, uint8, const float* InStrength, uint8,
		const float OctaveNormalization, const uint8 bGainIsConstant, const int32 NumOctaves, const int32 InSeed, float* OutX, float* OutY, float* OutZ, const int32 Num)
	{
		// Values that are the same for the whole call, gathered once outside the loop.
		const VoxelLayeredNoiseReference::FWarpScalars Scalars{OctaveNormalization, bGainIsConstant, NumOctaves, InSeed};
		VOXEL_SCALAR_LOOP
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float In[] = {X[Index], Y[Index], Z[Index], *InAmplitude, *InFeatureScale, *InLacunarity, *InGain, *InStrength};
			// One reference call yields all three components, which are then split into separate
			// arrays.
			const std::array<float, 3> Out = VoxelLayeredNoiseReference::WarpReference<3>(VoxelLayeredNoiseReference::ELerpForm::Unfused, In, Scalars);
			OutX[Index] = Out[0];
			OutY[Index] = Out[1];
			OutZ[Index] = Out[2];
		}
	}

	void RunAdvancedNoise3D(benchmark::State& State, FAdvancedNoise3D* Function, const int32 MinLevel)
	{
		if (KavriBenchmarks::SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const FPoints Points = MakePoints(EPoints(State.range(0)));
		const int32 Num = int32(Points.X.size());
		std::vector<float> Out(static_cast<size_t>(Num));
		for (auto _ : State)
		{
			// The number after each pointer is its flag: 0 for the three position arrays, 1 for
			// the constants.
			Function(Points.X.data(), 0, Points.Y.data(), 0, Points.Z.data(), 0, &Amplitude, 1, &FeatureScale, 1, &Lacunarity, 1, &Gain, 1,
				&Jitter, 1, LayeredOctaves, 4, int32(Seed), Out.data(), Num);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * int64(Num));
	}

	void RunDomainWarp3D(benchmark::State& State, FDomainWarp3D* Function, const int32 MinLevel)
	{
		if (KavriBenchmarks::SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const FPoints Points = MakePoints(EPoints(State.range(0)));
		const int32 Num = int32(Points.X.size());
		std::vector<float> OutX(static_cast<size_t>(Num)), OutY(static_cast<size_t>(Num)), OutZ(static_cast<size_t>(Num));
		for (auto _ : State)
		{
			// WarpNormalization holds for exactly four octaves at Gain 0.5 and comes to about
			// 0.533. Changing the Gain or the octave count here means recomputing it.
			Function(Points.X.data(), 0, Points.Y.data(), 0, Points.Z.data(), 0, &Amplitude, 1, &FeatureScale, 1, &Lacunarity, 1, &Gain, 1,
				&WeightedStrength, 1, WarpNormalization, 1, 4, int32(Seed), OutX.data(), OutY.data(), OutZ.data(), Num);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * int64(Num));
	}
}

// Passes no dimension or cellular arguments, since each layered runner is written for one 3D
// signature.
#define VOXEL_LAYERED_BENCHMARKS(Runner, Kernel, Scalar) \
	VOXEL_KERNEL_VARIANT_BENCHMARKS(Runner, Kernel, Scalar, DenseRange(0, 2)->Unit(benchmark::kMicrosecond))

VOXEL_LAYERED_BENCHMARKS(RunAdvancedNoise3D, VoxelNode_AdvancedNoise3D, ScalarAdvancedNoise3D)
VOXEL_LAYERED_BENCHMARKS(RunDomainWarp3D, VoxelNode_DomainWarp3D, ScalarDomainWarp3D)

BENCHMARK_MAIN();
