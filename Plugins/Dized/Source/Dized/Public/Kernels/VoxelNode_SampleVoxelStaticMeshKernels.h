#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelMeshStampKernels.h"

// Kernel file VoxelNode_SampleVoxelStaticMesh: the static-mesh sampling node's per-position work. The
// distance kernel is VoxelStaticMeshFunctionLibrary_SampleVoxelStaticMesh's computation, bit for bit,
// without its outside term: a position outside [1, Size - 2.0001] gives the clamped sample, and a NaN
// position gives NaN. The metadata kernels place positions the same way (clamped, no outside term) and
// write, for every position, the trilinear blend of the eight corner samples' values, looked up through
// MetadataIndices: floats, four colour channels sharing one lookup, or normals (decoded, blended per
// component, normalised and encoded). Every output below Num is overwritten. The grid needs 3 samples per
// axis or more and metadata indices inside the value arrays. Num <= 0 touches nothing; outputs must not
// alias inputs.
//
//	VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Float(X, Y, Z, Out, Num, Scale, Size, VoxelSize, Origin, MetadataIndices, Values);
#define VOXEL_KERNEL_LIST_VoxelNode_SampleVoxelStaticMesh(KERNEL) \
	KERNEL(void, VoxelNode_SampleVoxelStaticMesh, \
		(const float* PositionX, const float* PositionY, const float* PositionZ, float* OutDistance, const int32 Num, const float Scale, \
		const bool bUseTricubic, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, const float* Distances), \
		(PositionX, PositionY, PositionZ, OutDistance, Num, Scale, bUseTricubic, Size, VoxelSize, Origin, Distances)) \
	KERNEL(void, VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Float, \
		(const float* PositionX, const float* PositionY, const float* PositionZ, float* OutValue, const int32 Num, const float Scale, \
		const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, const int32* MetadataIndices, const float* Values), \
		(PositionX, PositionY, PositionZ, OutValue, Num, Scale, Size, VoxelSize, Origin, MetadataIndices, Values)) \
	KERNEL(void, VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_LinearColor, \
		(const float* PositionX, const float* PositionY, const float* PositionZ, float* OutR, float* OutG, float* OutB, float* OutA, const int32 Num, \
		const float Scale, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, const int32* MetadataIndices, \
		const float* ValuesR, const float* ValuesG, const float* ValuesB, const float* ValuesA), \
		(PositionX, PositionY, PositionZ, OutR, OutG, OutB, OutA, Num, Scale, Size, VoxelSize, Origin, MetadataIndices, ValuesR, ValuesG, ValuesB, ValuesA)) \
	KERNEL(void, VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Normal, \
		(const float* PositionX, const float* PositionY, const float* PositionZ, VoxelKernels::FVoxelOctahedron* OutValue, const int32 Num, \
		const float Scale, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, const int32* MetadataIndices, \
		const VoxelKernels::FVoxelOctahedron* Values), \
		(PositionX, PositionY, PositionZ, OutValue, Num, Scale, Size, VoxelSize, Origin, MetadataIndices, Values))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_SampleVoxelStaticMesh)
