#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelMeshStampKernels.h"

// Kernel file VoxelStaticMeshFunctionLibrary: the signed distance of a voxelized mesh at positions in the
// mesh's own units times Scale. A position p is at grid voxel p / (Scale * VoxelSize) - Origin, clamped
// into [1, Size - 2.0001], interpolated (tricubic or trilinear) and increased by its distance to that box;
// the result is multiplied back by Scale * VoxelSize. A NaN position gives NaN and reads inside the grid.
// The grid needs 4 to 2050 samples per axis (3 for trilinear). Num <= 0 touches nothing; OutDistance must
// not alias an input. The static-mesh sampling node's distance kernel is the same computation without
// the distance to the box.
//
//	VoxelStaticMeshFunctionLibrary_SampleVoxelStaticMesh(X, Y, Z, Out, Num, 1.0f, true, Size, VoxelSize, Origin, Distances);
#define VOXEL_KERNEL_LIST_VoxelStaticMeshFunctionLibrary(KERNEL) \
	KERNEL(void, VoxelStaticMeshFunctionLibrary_SampleVoxelStaticMesh, \
		(const float* PositionX, const float* PositionY, const float* PositionZ, float* OutDistance, const int32 Num, const float Scale, \
		const bool bUseTricubic, const VoxelKernels::int3& Size, const float VoxelSize, const VoxelKernels::float3& Origin, const float* Distances), \
		(PositionX, PositionY, PositionZ, OutDistance, Num, Scale, bUseTricubic, Size, VoxelSize, Origin, Distances))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelStaticMeshFunctionLibrary)
