#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelShapeFunctionLibrary: signed distances (negative inside) to a sphere and to a box with
// rounded edges, both centred on the origin, computed in double and rounded to float once. Each input
// is constant (bit 0 of bIsConstant: its one value for every element) or holds Num values. NaN inputs
// give NaN spheres; what a NaN does to a cube is not promised. Num <= 0 writes nothing.
#define VOXEL_KERNEL_LIST_VoxelShapeFunctionLibrary(KERNEL) \
	KERNEL(void, VoxelShapeFunctionLibrary_MakeSphere, \
		(const VoxelKernels::FVoxelDoubleVectorBuffer& Position, const VoxelKernels::FVoxelDoubleBuffer& Radius, float* Distances, const int32 Num), \
		(Position, Radius, Distances, Num)) \
	KERNEL(void, VoxelShapeFunctionLibrary_MakeCube, \
		(const VoxelKernels::FVoxelDoubleVectorBuffer& Position, const VoxelKernels::FVoxelDoubleVectorBuffer& Size, \
		const VoxelKernels::FVoxelDoubleBuffer& Roundness, float* Distances, const int32 Num), \
		(Position, Size, Roundness, Distances, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelShapeFunctionLibrary)
