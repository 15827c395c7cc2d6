#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelHeightmapStamp: a heightmap stamp applied to height queries. A heightmap of SizeX x SizeY
// texels (row-major) is centred on the stamp's origin, ScaleXY stamp units per texel; only positions with
// 1 <= texel coordinate < Size - 2 on both axes are sampled (a NaN coordinate is outside), bilinearly or
// bicubically (Catmull-Rom). A sample becomes Sample * HeightScale + HeightOffset, then a query height
// through the stamp's tilt, ScaleZ and TranslationZ, clamped to [MinHeight, MaxHeight], and is blended
// into the existing height by BlendMode (Max, Min, anything else as Min, Override). Uncovered points
// and NaN samples are left untouched (alpha 0). The sparse kernels also write each point's blend weight
// to Alphas[i]; SampleWeightmap turns a weight layer into one weight per point (every point written);
// BlendMetadata blends those weights into a metadata output by the alphas. Outputs must not alias inputs.
// An empty box or Num <= 0 touches nothing.
#define VOXEL_KERNEL_LIST_VoxelHeightmapStamp(KERNEL) \
	KERNEL(void, VoxelHeightmapStamp_ApplyHeightmap_uint16, \
		(const VoxelKernels::FVoxelHeightBulkQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, \
		const VoxelKernels::EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid, const float Smoothness, const bool bUseBicubic, \
		const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const uint16* Pixels), \
		(Query, Transform, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Pixels)) \
	KERNEL(void, VoxelHeightmapStamp_ApplyHeightmap_float, \
		(const VoxelKernels::FVoxelHeightBulkQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, \
		const VoxelKernels::EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid, const float Smoothness, const bool bUseBicubic, \
		const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const float* Pixels), \
		(Query, Transform, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Pixels)) \
	KERNEL(void, VoxelHeightmapStamp_ApplyHeightmap_Sparse_uint16, \
		(const VoxelKernels::FVoxelHeightSparseQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, float* Alphas, \
		const bool bWriteHeights, const bool bWriteAlphas, const VoxelKernels::EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid, \
		const float Smoothness, const bool bUseBicubic, const float HeightScale, const float HeightOffset, const float ScaleXY, \
		const int32 SizeX, const int32 SizeY, const uint16* Pixels), \
		(Query, Transform, Alphas, bWriteHeights, bWriteAlphas, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, \
		ScaleXY, SizeX, SizeY, Pixels)) \
	KERNEL(void, VoxelHeightmapStamp_ApplyHeightmap_Sparse_float, \
		(const VoxelKernels::FVoxelHeightSparseQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, float* Alphas, \
		const bool bWriteHeights, const bool bWriteAlphas, const VoxelKernels::EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid, \
		const float Smoothness, const bool bUseBicubic, const float HeightScale, const float HeightOffset, const float ScaleXY, \
		const int32 SizeX, const int32 SizeY, const float* Pixels), \
		(Query, Transform, Alphas, bWriteHeights, bWriteAlphas, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, \
		ScaleXY, SizeX, SizeY, Pixels)) \
	KERNEL(void, VoxelHeightmapStamp_SampleWeightmap, \
		(const VoxelKernels::FVoxelHeightSparseQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, float* LayerWeights, \
		const float* Alphas, const float Strength, const bool bUseBicubic, const float ScaleXY, const VoxelKernels::float2& WeightmapScale, \
		const int32 SizeX, const int32 SizeY, const uint8* Pixels), \
		(Query, Transform, LayerWeights, Alphas, Strength, bUseBicubic, ScaleXY, WeightmapScale, SizeX, SizeY, Pixels)) \
	KERNEL(void, VoxelHeightmapStamp_BlendMetadata, \
		(const VoxelKernels::FVoxelHeightSparseQuery& Query, float* MetadataValues, const float* LayerWeights, const float* Alphas), \
		(Query, MetadataValues, LayerWeights, Alphas))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelHeightmapStamp)
