#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelNode_Surface: edits of signed distances (negative inside) and the height distance field.
//
//     VoxelNode_InflateSurface(Distances, bConstantDistances, Amount, Out, Num);
//
// Invert flips the sign bit (no arithmetic); Mask is a smooth maximum over a band of width k (k = 0 the plain
// maximum, no division); Displace clamps each displacement component to [-L, L] (NaN to -L) and subtracts it.
// Flags: bit 0 only; Num <= 0 reads and writes nothing. Mask may differ in the last bits on fused targets.
#define VOXEL_KERNEL_LIST_VoxelNode_Surface(KERNEL) \
	KERNEL(void, VoxelNode_CreateHeightDistanceField, (const float* Heights, VoxelKernels::FConstantFlag bConstantHeights, const float* PositionZ, VoxelKernels::FConstantFlag bConstantPositionZ, int32 Num, float* OutDistances), (Heights, bConstantHeights, PositionZ, bConstantPositionZ, Num, OutDistances)) \
	KERNEL(void, VoxelNode_InvertSurface, (const float* Distances, float* OutDistances, int32 Num), (Distances, OutDistances, Num)) \
	KERNEL(void, VoxelNode_MaskSurface, (const float* Distances, VoxelKernels::FConstantFlag bConstantDistances, const float* MaskDistances, VoxelKernels::FConstantFlag bConstantMaskDistances, float Smoothness, float* OutDistances, int32 Num), (Distances, bConstantDistances, MaskDistances, bConstantMaskDistances, Smoothness, OutDistances, Num)) \
	KERNEL(void, VoxelNode_InflateSurface, (const float* Distances, VoxelKernels::FConstantFlag bConstantDistances, float Amount, float* OutDistances, int32 Num), (Distances, bConstantDistances, Amount, OutDistances, Num)) \
	KERNEL(void, VoxelNode_DisplaceSurface, (const float* DisplacementX, VoxelKernels::FConstantFlag bConstantDisplacementX, const float* DisplacementY, VoxelKernels::FConstantFlag bConstantDisplacementY, const float* DisplacementZ, VoxelKernels::FConstantFlag bConstantDisplacementZ, const float* PositionX, VoxelKernels::FConstantFlag bConstantPositionX, const float* PositionY, VoxelKernels::FConstantFlag bConstantPositionY, const float* PositionZ, VoxelKernels::FConstantFlag bConstantPositionZ, float MaxDisplacement, float* OutX, float* OutY, float* OutZ, int32 Num), (DisplacementX, bConstantDisplacementX, DisplacementY, bConstantDisplacementY, DisplacementZ, bConstantDisplacementZ, PositionX, bConstantPositionX, PositionY, bConstantPositionY, PositionZ, bConstantPositionZ, MaxDisplacement, OutX, OutY, OutZ, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_Surface)
