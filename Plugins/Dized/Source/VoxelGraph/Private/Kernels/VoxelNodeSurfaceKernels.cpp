/*
 * Per-target kernels that turn arrays of floats into signed distances or moved positions, a step
 * of lanes at a time. Each kernel wraps its inputs in streams, splats its scalar parameters once,
 * then lets ForEachStep hand it an index and a lane count for the load, the arithmetic and the
 * store. The constant flags go to the streams, so one loop body serves constant and varying
 * inputs. No state outlives a call.
 */
#include "Kernels/VoxelKernelStreams.h"
#include "Kernels/VoxelNodeSurfaceKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

typedef TInputStream<float> FStream;

// Num comes before OutDistances here, unlike in the other kernels. C linkage keeps parameter types
// out of the symbol, so the linker cannot catch a declaration that differs.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_CreateHeightDistanceField)(const float* Heights, const uint8 bConstantHeights, const float* PositionZ, const uint8 bConstantPositionZ, const int32 Num, float* OutDistances)
{
	const FStream InH(Heights, bConstantHeights, Num), InZ(PositionZ, bConstantPositionZ, Num);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		// Negative below the height, positive above: Z = 3 over height 5 gives -2. This is the
		// vertical gap, not the shortest distance to a sloped surface.
		StoreStep(OutDistances, Index, Count, InZ.Load<FFloatV>(Index, Count) - InH.Load<FFloatV>(Index, Count));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_InvertSurface)(const float* Distances, float* OutDistances, const int32 Num)
{
	const FStream In(Distances, 0, Num);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		// Loaded as integer bits so that only the sign bit changes: 3 becomes -3, 0 becomes -0,
		// and a NaN stays NaN.
		StoreStep(OutDistances, Index, Count, In.Load<FIntV>(Index, Count) ^ int32(0x80000000u));
	});
}

// A smooth maximum of the two distances, which keeps the region where both are negative.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_MaskSurface)(const float* Distances, const uint8 bConstantDistances, const float* MaskDistances, const uint8 bConstantMaskDistances, const float Smoothness, float* OutDistances, const int32 Num)
{
	const FStream InD(Distances, bConstantDistances, Num), InM(MaskDistances, bConstantMaskDistances, Num);
	const FFloatV Zero = {};
	const FFloatV One = Splat(1.0f);
	const FFloatV Half = Splat(0.5f);
	const FFloatV K = Splat(Smoothness);
	// Decided once per call: k = 0 is a step on the sign of the difference, without a division.
	const bool bStep = Smoothness == 0.0f;
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const FFloatV D = InD.Load<FFloatV>(Index, Count);
		const FFloatV M = InM.Load<FFloatV>(Index, Count);
		const FFloatV Difference = M - D;
		// With K = 4, D = 1 and M = 2, H is 0.5 * 0.25 + 0.5 = 0.625. In the step case a tie gives
		// 1 and so picks M.
		FFloatV H = bStep ? ClearWhere(Difference < Zero, One) : MulAdd(Half, Difference / K, Half);
		H = Min(Max(H, Zero), One);
		const FFloatV Rest = One - H;
		// The K * H * Rest term lifts the blend above the plain lerp, by at most K / 4 at H = 0.5:
		// D = M = 1 with K = 4 gives 2. It vanishes once H is clamped to 0 or 1.
		StoreStep(OutDistances, Index, Count, MulAdd(K * H, Rest, MulAdd(M, H, D * Rest)));
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_InflateSurface)(const float* Distances, const uint8 bConstantDistances, const float Amount, float* OutDistances, const int32 Num)
{
	const FStream In(Distances, bConstantDistances, Num);
	const FFloatV R = Splat(Amount);
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		// A positive Amount moves the zero level outward: with Amount 2, a point at distance 2
		// lands on the surface.
		StoreStep(OutDistances, Index, Count, In.Load<FFloatV>(Index, Count) - R);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_DisplaceSurface)(
	const float* DisplacementX, const uint8 bConstantDisplacementX, const float* DisplacementY, const uint8 bConstantDisplacementY, const float* DisplacementZ, const uint8 bConstantDisplacementZ,
	const float* PositionX, const uint8 bConstantPositionX, const float* PositionY, const uint8 bConstantPositionY, const float* PositionZ, const uint8 bConstantPositionZ,
	const float MaxDisplacement, float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	const FStream InDX(DisplacementX, bConstantDisplacementX, Num), InDY(DisplacementY, bConstantDisplacementY, Num), InDZ(DisplacementZ, bConstantDisplacementZ, Num);
	const FStream InPX(PositionX, bConstantPositionX, Num), InPY(PositionY, bConstantPositionY, Num), InPZ(PositionZ, bConstantPositionZ, Num);
	const FFloatV Limit = Splat(MaxDisplacement);
	const FFloatV NegativeLimit = FlipSign(Limit, FIntV{} + int32(0x80000000u));
	ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
	{
		// A NaN displacement fails the first comparison and becomes -L.
		const auto Axis = [&](const FStream& Displacement, const FStream& Position) VOXEL_LANE_LAMBDA
		{
			// Each axis is clamped on its own, so the whole offset can be longer than the limit.
			// Position 10, displacement 5 and limit 2 give 8.
			return Position.Load<FFloatV>(Index, Count) - Min(Max(Displacement.Load<FFloatV>(Index, Count), NegativeLimit), Limit);
		};
		// OutX is written before the Y and Z streams are loaded, so it must not overlap their
		// inputs.
		StoreStep(OutX, Index, Count, Axis(InDX, InPX));
		StoreStep(OutY, Index, Count, Axis(InDY, InPY));
		StoreStep(OutZ, Index, Count, Axis(InDZ, InPZ));
	});
}
