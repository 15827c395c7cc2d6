#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelNode_SampleHeightmap: the heightmap sampling node. Heights: a SizeX x SizeY heightmap
// centred on the origin, ScaleXY world units per sample; a position whose grid coordinate is not in
// [1, Size - 2) on both axes (a NaN coordinate included), or whose interpolated value is NaN, gets the
// marker 0xFFFFFFFF and reads nothing; the others Value * HeightScale + HeightOffset. Weights: positions
// clamp onto the weightmap's [1, Size - 2] and get min(max(Value * Strength / 255, 0), 1); a weightmap of
// 2 or fewer texels on an axis gives the marker everywhere. Every output below Num is written; outputs
// must not alias inputs; Num <= 0 touches nothing.
#define VOXEL_KERNEL_LIST_VoxelNode_SampleHeightmap(KERNEL) \
	KERNEL(void, VoxelNode_SampleHeightmap_uint16, \
		(const float* PositionsX, const float* PositionsY, float* OutHeights, const int32 Num, const bool bUseBicubic, \
		const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const uint16* Heights), \
		(PositionsX, PositionsY, OutHeights, Num, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Heights)) \
	KERNEL(void, VoxelNode_SampleHeightmap_float, \
		(const float* PositionsX, const float* PositionsY, float* OutHeights, const int32 Num, const bool bUseBicubic, \
		const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const float* Heights), \
		(PositionsX, PositionsY, OutHeights, Num, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Heights)) \
	KERNEL(void, VoxelNode_SampleHeightmap_SampleWeightmap, \
		(const float* PositionsX, const float* PositionsY, float* OutWeights, const int32 Num, const float Strength, const bool bUseBicubic, \
		const float ScaleXY, const VoxelKernels::float2& SizeRatio, const int32 SizeX, const int32 SizeY, const uint8* WeightSamples), \
		(PositionsX, PositionsY, OutWeights, Num, Strength, bUseBicubic, ScaleXY, SizeRatio, SizeX, SizeY, WeightSamples))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_SampleHeightmap)
