#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelNode_HeightSplitter: strengths of the layers that boundaries (height, falloff) cut.
//
//     VoxelNode_HeightSplitter_FirstLayer(Heights, bConstantHeights, Height, bConstantHeight, Falloff, bConstantFalloff, Num, Out);
//
// Across a boundary the ramp r runs smoothly from 0 below height - falloff to 1 at height + falloff (a zero
// or negative falloff is a hard step, never a division by zero); the first layer is min(1, 1 - r), the last
// min(1, r), a middle one min(min(1, r_lower), 1 - r_upper). Every target gives the same bits.
#define VOXEL_KERNEL_LIST_VoxelNode_HeightSplitter(KERNEL) \
	KERNEL(void, VoxelNode_HeightSplitter_FirstLayer, (const float* Heights, VoxelKernels::FConstantFlag bConstantHeights, const float* Height, VoxelKernels::FConstantFlag bConstantHeight, const float* Falloff, VoxelKernels::FConstantFlag bConstantFalloff, int32 Num, float* OutStrengths), (Heights, bConstantHeights, Height, bConstantHeight, Falloff, bConstantFalloff, Num, OutStrengths)) \
	KERNEL(void, VoxelNode_HeightSplitter_MiddleLayer, (const float* Heights, VoxelKernels::FConstantFlag bConstantHeights, const float* LowerHeight, VoxelKernels::FConstantFlag bConstantLowerHeight, const float* LowerFalloff, VoxelKernels::FConstantFlag bConstantLowerFalloff, const float* UpperHeight, VoxelKernels::FConstantFlag bConstantUpperHeight, const float* UpperFalloff, VoxelKernels::FConstantFlag bConstantUpperFalloff, int32 Num, float* OutStrengths), (Heights, bConstantHeights, LowerHeight, bConstantLowerHeight, LowerFalloff, bConstantLowerFalloff, UpperHeight, bConstantUpperHeight, UpperFalloff, bConstantUpperFalloff, Num, OutStrengths)) \
	KERNEL(void, VoxelNode_HeightSplitter_LastLayer, (const float* Heights, VoxelKernels::FConstantFlag bConstantHeights, const float* Height, VoxelKernels::FConstantFlag bConstantHeight, const float* Falloff, VoxelKernels::FConstantFlag bConstantFalloff, int32 Num, float* OutStrengths), (Heights, bConstantHeights, Height, bConstantHeight, Falloff, bConstantFalloff, Num, OutStrengths))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_HeightSplitter)
