#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelNode_GenerateSurfacePoints2D: the central differences of the surface point node.
// Point k's four samples sit at 4k (-X), 4k+1 (+X), 4k+2 (-Y) and 4k+3 (+Y), half a cell from it.
// Num <= 0 touches nothing; outputs alias no input.
//
//     VoxelNode_GenerateSurfacePoints2D_SplitPositions(X, Y, 4 * NumPoints, CellSize * 0.5f, SampleX, SampleY);
//     VoxelNode_GenerateSurfacePoints2D_Collapse(Heights, NumPoints, CellSize, QX, QY, QZ, QW);
#define VOXEL_KERNEL_LIST_VoxelNode_GenerateSurfacePoints2D(KERNEL) \
	/* Num sample positions (Num counts samples, 4 per point): X[i / 4] and Y[i / 4] moved by Offset as above; identical in every variant. */ \
	KERNEL(void, VoxelNode_GenerateSurfacePoints2D_SplitPositions, \
		(const double* X, const double* Y, const int32 Num, const float Offset, double* OutX, double* OutY), \
		(X, Y, Num, Offset, OutX, OutY)) \
	/* Num rotations whose Z axis is the normal of the 4 * Num heights, CellSize apart; fused variants may differ in the last bit. */ \
	KERNEL(void, VoxelNode_GenerateSurfacePoints2D_Collapse, \
		(const float* Heights, const int32 Num, const float CellSize, float* OutX, float* OutY, float* OutZ, float* OutW), \
		(Heights, Num, CellSize, OutX, OutY, OutZ, OutW))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_GenerateSurfacePoints2D)
