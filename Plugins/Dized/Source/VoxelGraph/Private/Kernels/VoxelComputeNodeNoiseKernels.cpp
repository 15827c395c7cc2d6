/*
 * Computes value, Perlin, simplex and cellular noise per element, and mixes pairs of seeds. The
 * noise kernels share one path: RunComputeNode unpacks the pins in the order of the input typedef,
 * the lambda divides the position by FeatureScale, a Noise function samples it with the seed, and
 * Amplitude scales the result. The true-distance kernels also return positions and distances,
 * which they multiply by FeatureScale to undo that division.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelNoiseNodesImpl.h"
#include "Kernels/VoxelComputeNodeNoiseKernels.h"
#include "Kernels/VoxelKernelHash.h"

using namespace VOXEL_KERNEL_NAMESPACE;

namespace
{
	// The AVX-512 variants round the same product in every lerp and fuse the second simplex corner first;
	// the AVX2 variants keep the placements of the layered noise. The unfused variants ignore both.
	constexpr Noise::FNoiseFusing Fusing = VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX ? Noise::UniformFusing : Noise::LayeredNoiseFusing;

	// Pin order is X, Y, Amplitude, FeatureScale, Seed. The lambda parameters are matched by
	// position, so a change here has to be made in each lambda that uses the typedef.
	typedef TNodeInputs<float, float, float, float, uint32> FNoise2DInputs;
	typedef TNodeInputs<float, float, float, float, float, uint32> FNoise3DInputs;
	// The same type as FNoise3DInputs, with other meanings: the third float is Amplitude here and
	// Z there, and the fifth is Jitter here and FeatureScale there. The compiler can't tell the
	// two apart if they are swapped.
	typedef TNodeInputs<float, float, float, float, float, uint32> FCellular2DInputs;
	typedef TNodeInputs<float, float, float, float, float, float, uint32> FCellular3DInputs;
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_MixSeeds)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	// A is hashed before B enters, so the order of the seeds matters. With a plain A ^ B, swapped
	// seeds would give the same result, and every pair of equal seeds would collapse to the hash
	// of 0.
	RunComputeNode<TNodeOutputs<uint32>, TNodeInputs<uint32, uint32>>(Inputs, Outputs, Num,
		[](const FUIntV A, const FUIntV B) VOXEL_LANE_LAMBDA { return MurmurHash32(MurmurHash32(A) ^ B); });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_ValueNoise2D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FNoise2DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Amplitude, const FFloatV FeatureScale, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// FeatureScale is the distance in input units that spans one unit of noise space: with
		// 100, X = 250 is sampled at 2.5. A larger value therefore stretches the pattern, while
		// Amplitude changes only the height of the result.
		return Amplitude * Noise::GetValue2D<Fusing>(Seed, X / FeatureScale, Y / FeatureScale);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_ValueNoise3D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FNoise3DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Amplitude, const FFloatV FeatureScale, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// One FeatureScale divides all three axes, so the pattern is stretched equally along each
		// of them.
		return Amplitude * Noise::GetValue3D<Fusing>(Seed, X / FeatureScale, Y / FeatureScale, Z / FeatureScale);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_PerlinNoise2D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FNoise2DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Amplitude, const FFloatV FeatureScale, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// Amplitude is applied after the sampling, as in the value noise; the swapped operands
		// give the same product.
		return Noise::GetPerlin2D<Fusing>(Seed, X / FeatureScale, Y / FeatureScale) * Amplitude;
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_PerlinNoise3D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FNoise3DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Amplitude, const FFloatV FeatureScale, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		return Noise::GetPerlin3D<Fusing>(Seed, X / FeatureScale, Y / FeatureScale, Z / FeatureScale) * Amplitude;
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_SimplexNoise2D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FNoise2DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Amplitude, const FFloatV FeatureScale, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// Fusing is a template argument, so the choice of roundings is settled at compile time for
		// each variant and costs no test per step.
		return Amplitude * Noise::GetSimplex2D<Fusing>(Seed, X / FeatureScale, Y / FeatureScale);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_SimplexNoise3D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FNoise3DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Amplitude, const FFloatV FeatureScale, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		return Amplitude * Noise::GetSimplex3D<Fusing>(Seed, X / FeatureScale, Y / FeatureScale, Z / FeatureScale);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_CellularNoise2D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FCellular2DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Amplitude, const FFloatV FeatureScale, const FFloatV Jitter, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// The cellular functions take no Fusing argument, so the constant above has no effect on
		// them. Jitter is passed on as it comes, not divided by FeatureScale.
		return Amplitude * Noise::GetCellularNoise2D(Seed, X / FeatureScale, Y / FeatureScale, Jitter);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_CellularNoise3D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, FCellular3DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Amplitude, const FFloatV FeatureScale, const FFloatV Jitter, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// Seed is the last pin but the first argument of the noise function, here as in the other
		// noise kernels.
		return Amplitude * Noise::GetCellularNoise3D(Seed, X / FeatureScale, Y / FeatureScale, Z / FeatureScale, Jitter);
	});
}

// Value (Amplitude * d1), then the cell and the three neighbours with their distances, scaled back by FeatureScale.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise2D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	typedef float F;
	RunComputeNode<TNodeOutputs<F, F, F, F, F, F, F, F, F, F, F, F>, FCellular2DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Amplitude, const FFloatV FeatureScale, const FFloatV Jitter, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		// Everything in Cellular is in divided coordinates, which is why the outputs below need
		// the factor S.
		const Noise::FTrueDistanceCellular2D Cellular = Noise::GetTrueDistanceCellularNoise2D(Seed, X / FeatureScale, Y / FeatureScale, Jitter);
		const auto& N = Cellular.Neighbors;
		const auto& D = Cellular.Distances;
		const FFloatV S = FeatureScale;
		// The tuple order is the output pin order: value, cell, then position and distance of each
		// neighbour. With FeatureScale 100, Amplitude 2 and D[0] = 0.3, the value is 0.6 and the
		// first distance 30: the value takes Amplitude only, the distance FeatureScale only.
		return std::make_tuple(Amplitude * D[0], S * Cellular.Cell.X, S * Cellular.Cell.Y,
			S * N[0].X, S * N[0].Y, S * D[0], S * N[1].X, S * N[1].Y, S * D[1], S * N[2].X, S * N[2].Y, S * D[2]);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise3D)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	typedef float F;
	RunComputeNode<TNodeOutputs<F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F>, FCellular3DInputs>(Inputs, Outputs, Num,
		[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV Amplitude, const FFloatV FeatureScale, const FFloatV Jitter, const FUIntV Seed) VOXEL_LANE_LAMBDA
	{
		const Noise::FTrueDistanceCellular3D Cellular = Noise::GetTrueDistanceCellularNoise3D(Seed, X / FeatureScale, Y / FeatureScale, Z / FeatureScale, Jitter);
		const auto& N = Cellular.Neighbors;
		const auto& D = Cellular.Distances;
		const FFloatV S = FeatureScale;
		// Same layout with a Z after each Y, which makes 16 outputs: the value at 0, the cell at 1
		// to 3, and the three distances at 7, 11 and 15.
		return std::make_tuple(Amplitude * D[0], S * Cellular.Cell.X, S * Cellular.Cell.Y, S * Cellular.Cell.Z,
			S * N[0].X, S * N[0].Y, S * N[0].Z, S * D[0], S * N[1].X, S * N[1].Y, S * N[1].Z, S * D[1],
			S * N[2].X, S * N[2].Y, S * N[2].Z, S * D[2]);
	});
}
