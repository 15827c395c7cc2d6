#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelKernelTypes.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelMeshStamp: a voxelized mesh applied to volume queries as a stamp. The mesh is a grid
// of Size.X x Size.Y x Size.Z signed distances in voxels (X fastest), sample (i, j, k) at stamp-local
// ((i, j, k) + Origin) * VoxelSize, with one metadata index per sample. A query point is brought into
// the grid by the inverse transform, clamped into [1, Size - 2.0001] and sampled; the distance kernels
// add the distance to that box, convert to world units (VoxelSize, then Transform.MaxScale) and leave
// points beyond Transform.BoundsExtension alone. ApplyGrid and ApplySparse blend into the query by
// BlendMode (0 Additive, 1 Subtractive, 2 Intersect, 3 Override) and Smoothness; ApplySparse can also
// write each point's weight to Alphas[i], which the metadata kernels then use to blend the mesh's
// channels into their outputs (points of weight 0 are not read). Void outputs (all bits set) are filled
// only as the blend mode allows; a point whose interpolation meets a void grid sample has no stamp
// distance and is left alone (weight 0). The grid must have at least 3 samples per axis (4 to 2050 for tricubic)
// and valid metadata indices: check it with ValidateVoxelizedMeshData when it loads. An empty box or
// Num <= 0 touches nothing; outputs must not alias inputs.
//
//	VoxelMeshStamp_ApplySparse(Query, Transform, Alphas, true, true, 0, false, 0.0f, false, Size, VoxelSize, Origin, Distances);
//	VoxelMeshStamp_ApplyMetadata_Float(Query, Transform, Out, Alphas, Size, VoxelSize, Origin, MetadataIndices, Values);
namespace VoxelKernels
{
	struct int3
	{
		int32 X;
		int32 Y;
		int32 Z;
	};
	static_assert(sizeof(int3) == 12);

	enum class EVoxelVolumeBlendMode : int32
	{
		Additive = 0,
		Subtractive = 1,
		Intersect = 2,
		Override = 3,
	};
}

#define VOXEL_KERNEL_LIST_VoxelMeshStamp(KERNEL) \
	KERNEL(void, VoxelMeshStamp_ApplyGrid, \
		(const VoxelKernels::FVoxelVolumeBulkQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, const VoxelKernels::EVoxelVolumeBlendMode BlendMode, \
		const bool bApplyOnVoid, const float Smoothness, const bool bUseTricubic, const VoxelKernels::int3& Size, const float VoxelSize, \
		const VoxelKernels::float3& Origin, const float* MeshDistances), \
		(Query, Transform, BlendMode, bApplyOnVoid, Smoothness, bUseTricubic, Size, VoxelSize, Origin, MeshDistances)) \
	KERNEL(void, VoxelMeshStamp_ApplySparse, \
		(const VoxelKernels::FVoxelVolumeSparseQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, float* Alphas, \
		const bool bWriteDistances, const bool bWriteAlphas, const VoxelKernels::EVoxelVolumeBlendMode BlendMode, const bool bApplyOnVoid, const float Smoothness, \
		const bool bUseTricubic, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, \
		const float* MeshDistances), \
		(Query, Transform, Alphas, bWriteDistances, bWriteAlphas, BlendMode, bApplyOnVoid, Smoothness, bUseTricubic, Size, VoxelSize, \
		Origin, MeshDistances)) \
	KERNEL(void, VoxelMeshStamp_ApplyMetadata_Float, \
		(const VoxelKernels::FVoxelVolumeSparseQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, float* OutValues, \
		const float* Alphas, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, \
		const int32* MetadataIndices, const float* Values), \
		(Query, Transform, OutValues, Alphas, Size, VoxelSize, Origin, MetadataIndices, Values)) \
	KERNEL(void, VoxelMeshStamp_ApplyMetadata_LinearColor, \
		(const VoxelKernels::FVoxelVolumeSparseQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, float* OutR, float* OutG, \
		float* OutB, float* OutA, const float* Alphas, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, \
		const int32* MetadataIndices, const float* ValuesR, const float* ValuesG, const float* ValuesB, const float* ValuesA), \
		(Query, Transform, OutR, OutG, OutB, OutA, Alphas, Size, VoxelSize, Origin, MetadataIndices, ValuesR, ValuesG, ValuesB, ValuesA)) \
	KERNEL(void, VoxelMeshStamp_ApplyMetadata_Normal, \
		(const VoxelKernels::FVoxelVolumeSparseQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, \
		VoxelKernels::FVoxelOctahedron* OutNormals, const float* Alphas, const VoxelKernels::int3& Size, const float VoxelSize, \
		const VoxelKernels::float3& Origin, const int32* MetadataIndices, const VoxelKernels::FVoxelOctahedron* Normals), \
		(Query, Transform, OutNormals, Alphas, Size, VoxelSize, Origin, MetadataIndices, Normals))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelMeshStamp)
