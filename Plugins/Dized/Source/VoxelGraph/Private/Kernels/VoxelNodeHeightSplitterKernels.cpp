/*
 * Computes how strongly each layer applies at a given height, with a smooth transition around each
 * boundary. The kernels share one ramp that goes from 0 below a boundary to 1 above it: the first
 * layer takes its complement, the last layer takes it directly, and a middle layer combines the
 * ramps of its two boundaries. First and last layers given the same boundary therefore add up to
 * about 1.
 */
#include "Kernels/VoxelKernelStreams.h"
#include "Kernels/VoxelNodeHeightSplitterKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	typedef TInputStream<float> FStream;

	// The smooth ramp of one boundary; the range tests come before the division, so a zero falloff never divides.
	VOXEL_LANE_INLINE FFloatV Ramp(const FFloatV X, const FFloatV Height, const FFloatV Falloff)
	{
		const FFloatV One = Splat(1.0f);
		const FFloatV Low = Height - Falloff;
		const FFloatV High = Height + Falloff;
		// For a zero falloff Low equals High, so an ordinary X is either below or above. A
		// negative falloff puts Low over High and gives a hard step at Height - Falloff.
		const FIntV Below = X < Low;
		const FIntV Above = ~Below & (High <= X);
		FFloatV Result = ClearWhere(Below, One);
		// A NaN fails both range tests, so it counts as inside and comes out as NaN.
		const FIntV Inside = ~(Below | Above);
		if (AnyBits(Inside))
		{
			// Runs for the whole step once one lane is inside; the Select below drops the quotient
			// in the other lanes. With Height 10, Falloff 2 and X = 9, Low is 8 and High is 12, so
			// T = 0.25 and the ramp is 0.0625 * 2.5 = 0.15625.
			const FFloatV T = (X - Low) / (High - Low);
			const FFloatV Smooth = (T * T) * MulAdd(Splat(-2.0f), T, Splat(3.0f));
			Result = Select(Inside, Smooth, Result);
		}
		return Result;
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_HeightSplitter_FirstLayer)(const float* Heights, const uint8 bConstantHeights, const float* Height, const uint8 bConstantHeight, const float* Falloff, const uint8 bConstantFalloff, const int32 Num, float* OutStrengths)
{
	const FStream InX(Heights, bConstantHeights, Num), InH(Height, bConstantHeight, Num), InF(Falloff, bConstantFalloff, Num);
	const FFloatV One = Splat(1.0f);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FFloatV R = Ramp(InX.Load<FFloatV>(Index, Count), InH.Load<FFloatV>(Index, Count), InF.Load<FFloatV>(Index, Count));
		// Full strength below the boundary, fading to 0 above it.
		StoreStep(OutStrengths, Index, Count, Min(One, One - R));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_HeightSplitter_MiddleLayer)(const float* Heights, const uint8 bConstantHeights, const float* LowerHeight, const uint8 bConstantLowerHeight, const float* LowerFalloff, const uint8 bConstantLowerFalloff, const float* UpperHeight, const uint8 bConstantUpperHeight, const float* UpperFalloff, const uint8 bConstantUpperFalloff, const int32 Num, float* OutStrengths)
{
	const FStream InX(Heights, bConstantHeights, Num), InLowerH(LowerHeight, bConstantLowerHeight, Num), InLowerF(LowerFalloff, bConstantLowerFalloff, Num);
	const FStream InUpperH(UpperHeight, bConstantUpperHeight, Num), InUpperF(UpperFalloff, bConstantUpperFalloff, Num);
	const FFloatV One = Splat(1.0f);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FFloatV X = InX.Load<FFloatV>(Index, Count);
		const FFloatV Lower = Ramp(X, InLowerH.Load<FFloatV>(Index, Count), InLowerF.Load<FFloatV>(Index, Count));
		const FFloatV Upper = Ramp(X, InUpperH.Load<FFloatV>(Index, Count), InUpperF.Load<FFloatV>(Index, Count));
		// The smaller of the rise at the lower boundary and the fall at the upper one, so
		// overlapping transitions never add up. With boundaries at 10 and 20 and both falloffs 2,
		// a height of 15 gives 1, while 9 and 21 both give 0.15625.
		StoreStep(OutStrengths, Index, Count, Min(Min(One, Lower), One - Upper));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_HeightSplitter_LastLayer)(const float* Heights, const uint8 bConstantHeights, const float* Height, const uint8 bConstantHeight, const float* Falloff, const uint8 bConstantFalloff, const int32 Num, float* OutStrengths)
{
	const FStream InX(Heights, bConstantHeights, Num), InH(Height, bConstantHeight, Num), InF(Falloff, bConstantFalloff, Num);
	const FFloatV One = Splat(1.0f);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		// No upper boundary, so the strength stays at 1 from Height + Falloff upwards.
		StoreStep(OutStrengths, Index, Count, Min(One, Ramp(InX.Load<FFloatV>(Index, Count), InH.Load<FFloatV>(Index, Count), InF.Load<FFloatV>(Index, Count))));
	});
}
