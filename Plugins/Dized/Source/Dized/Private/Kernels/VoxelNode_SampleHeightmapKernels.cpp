/*
 * Samples heightmaps and weightmaps at arrays of positions, one step of lanes at a time. A
 * position is divided by ScaleXY and shifted by half the map size, which puts the origin at the
 * map's centre, and is then sampled bilinearly or bicubically. The two paths differ at the border:
 * heights outside the usable region become a NaN marker, while weights clamp to the region's edge.
 * The uint16 and float height kernels share one templated body.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelHeightmapKernelSampling.h"
#include "Kernels/VoxelNode_SampleHeightmapKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace HeightmapSampling;

	// The cast between vector types reinterprets bits, so the result is a NaN with all bits set
	// and not -1.0f.
	VOXEL_LANE_INLINE FFloatV MarkerLanes()
	{
		return (FFloatV)(FIntV{} - 1);
	}

	template <typename TexelType>
	VOXEL_LANE_INLINE void SampleHeights(const float* PositionsX, const float* PositionsY, float* OutHeights, const int32 Num, const bool bUseBicubic,
		const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const TexelType* Heights)
	{
		const bool bBicubic = FlagBit(bUseBicubic);
		const FFloatV InvScale = FFloatV{} + 1.0f / ScaleXY;
		// With SizeX 512 and ScaleXY 100, X = 0 lands on texel coordinate 256 and X = 1000 on 266.
		const FFloatV HalfX = FFloatV{} + float(SizeX) * 0.5f;
		const FFloatV HalfY = FFloatV{} + float(SizeY) * 0.5f;
		// Together with the lower bound of 1, this keeps texels X0 - 1 to X0 + 2, the span of a
		// cubic, inside the map. For 512 texels U stays below 510, so X0 is at most 509 and X0 + 2
		// at most 511. Bilinear sampling uses the same bounds, so the covered area doesn't change
		// with the filter.
		const float LimitX = float(SizeX - 2);
		const float LimitY = float(SizeY - 2);
		ForEachStep(Num, [&](const int32 Index, const int32 Count)
		{
			const FFloatV U = MulAdd(LoadLanes<FFloatV>(PositionsX + Index, Count), InvScale, HalfX);
			const FFloatV V = MulAdd(LoadLanes<FFloatV>(PositionsY + Index, Count), InvScale, HalfY);
			// Inside-ness as ordered comparisons: a NaN coordinate (a NaN position or ScaleXY, or 0 times an
			// infinite reciprocal) is outside and reads nothing.
			FIntV Inside = (U >= 1.0f) & (V >= 1.0f) & (U < LimitX) & (V < LimitY);
			if (Count != W)
			{
				// Lanes past Count hold no position of their own, so they must not cause texel
				// reads.
				Inside &= ActiveLanes(0, Count);
			}
			if (!AnyBits(Inside))
			{
				StoreLanes(OutHeights + Index, MarkerLanes(), Count);
				return;
			}
			const FFloatV FloorU = Floor(U);
			const FFloatV FloorV = Floor(V);
			const FIntV X0 = TruncToInt(FloorU);
			const FIntV Y0 = TruncToInt(FloorV);
			const FFloatV FracX = Min(Max(U - FloorU, FFloatV{}), FFloatV{} + 1.0f);
			const FFloatV FracY = Min(Max(V - FloorV, FFloatV{}), FFloatV{} + 1.0f);
			const FFloatV Value = bBicubic
				? SampleBicubic(Heights, SizeX, X0, Y0, FracX, FracY, Inside, true)
				: SampleBilinear(Heights, SizeX, X0, Y0, FracX, FracY, Inside);
			// A float heightmap can hold NaN texels. Comparing the value with itself finds them,
			// and the select then writes the exact marker bits instead of whatever NaN the
			// arithmetic produced.
			const FIntV Valid = Inside & (Value == Value);
			StoreLanes(OutHeights + Index, Select(Valid, MulAdd(Value, FFloatV{} + HeightScale, FFloatV{} + HeightOffset), MarkerLanes()), Count);
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleHeightmap_uint16)(
	const float* PositionsX, const float* PositionsY, float* OutHeights, const int32 Num, const bool bUseBicubic,
	const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const uint16* Heights)
{
	SampleHeights(PositionsX, PositionsY, OutHeights, Num, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Heights);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleHeightmap_float)(
	const float* PositionsX, const float* PositionsY, float* OutHeights, const int32 Num, const bool bUseBicubic,
	const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const float* Heights)
{
	SampleHeights(PositionsX, PositionsY, OutHeights, Num, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Heights);
}

// SizeRatio rescales the offset from the centre on each axis before the half size is added. For a
// map 256 wide with ratio 0.5 and ScaleXY 100, X = 1000 gives 0.5 * 10 + 128 = 133.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleHeightmap_SampleWeightmap)(
	const float* PositionsX, const float* PositionsY, float* OutWeights, const int32 Num, const float Strength, const bool bUseBicubic,
	const float ScaleXY, const float2& SizeRatio, const int32 SizeX, const int32 SizeY, const uint8* WeightSamples)
{
	const bool bBicubic = FlagBit(bUseBicubic);
	const FFloatV InvScale = FFloatV{} + 1.0f / ScaleXY;
	const FFloatV RatioX = FFloatV{} + SizeRatio.X;
	const FFloatV RatioY = FFloatV{} + SizeRatio.Y;
	const FFloatV HalfX = FFloatV{} + float(SizeX) * 0.5f;
	const FFloatV HalfY = FFloatV{} + float(SizeY) * 0.5f;
	const float LimitX = float(SizeX) + -2.0f;
	const float LimitY = float(SizeY) + -2.0f;
	// Without a clamped region (2 texels or fewer on an axis) every position gets the marker.
	const bool bDegenerate = !(LimitX >= 1.0f && LimitY >= 1.0f);
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		// Tested inside the step loop so that the marker still reaches all Num outputs.
		if (bDegenerate)
		{
			StoreLanes(OutWeights + Index, MarkerLanes(), Count);
			return;
		}
		const FFloatV U = MulAdd(RatioX, LoadLanes<FFloatV>(PositionsX + Index, Count) * InvScale, HalfX);
		const FFloatV V = MulAdd(RatioY, LoadLanes<FFloatV>(PositionsY + Index, Count) * InvScale, HalfY);
		// A NaN coordinate clamps to the lower bound.
		const FFloatV ClampedU = Min(Max(U, FFloatV{} + 1.0f), FFloatV{} + LimitX);
		const FFloatV ClampedV = Min(Max(V, FFloatV{} + 1.0f), FFloatV{} + LimitY);
		// Positions need no inside test after the clamp, so the mask only excludes the unused
		// lanes of a short last step.
		const FIntV Active = Count == W ? FIntV{} - 1 : ActiveLanes(0, Count);
		StoreLanes(OutWeights + Index, SampleWeightmap(WeightSamples, SizeX, SizeY, ClampedU, ClampedV, Active, bBicubic, Strength), Count);
	});
}
