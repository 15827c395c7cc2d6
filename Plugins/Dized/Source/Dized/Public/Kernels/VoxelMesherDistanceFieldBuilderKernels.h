#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelMesherDistanceFieldBuilder: fills mesh distance-field bricks (BrickSize³ bytes, X
// fastest; 0 is VolumeDistanceMin, 255 is VolumeDistanceMin + VolumeDistanceRange) from a chunk's volume
// distances or heights. A byte only ever goes down (the minimum of the old and the new), so the two
// kernels combine in any order. A sample whose cell leaves the value box, or with a NaN corner whatever
// its weight, leaves its bytes unchanged. BrickSize <= 0 (and NumBricksZ <= 0) writes nothing.
#define VOXEL_KERNEL_LIST_VoxelMesherDistanceFieldBuilder(KERNEL) \
	KERNEL(void, VoxelMesherDistanceFieldBuilder_ComputeVolumeDistanceFields, \
		(const int32 BrickX, const int32 BrickY, const int32 BrickZ, const int32 SizeX, const int32 SizeY, const int32 SizeZ, \
		const int32 MinX, const int32 MinY, const int32 MinZ, const float SampleSize, const float SamplesPerVoxel, const int32 GridSize, \
		const float* Values, const float DistanceBias, const float VolumeScale, const float VolumeDistanceRange, const float VolumeDistanceMin, \
		const int32 BrickSize, const int32 UniqueBrickSize, uint8* Brick), \
		(BrickX, BrickY, BrickZ, SizeX, SizeY, SizeZ, MinX, MinY, MinZ, SampleSize, SamplesPerVoxel, GridSize, \
		Values, DistanceBias, VolumeScale, VolumeDistanceRange, VolumeDistanceMin, BrickSize, UniqueBrickSize, Brick)) \
	KERNEL(void, VoxelMesherDistanceFieldBuilder_ComputeHeightDistanceFields, \
		(const int32 BrickX, const int32 BrickY, const int32 SizeX, const int32 SizeY, const int32 MinX, const int32 MinY, \
		const float SampleSize, const float SamplesPerVoxel, const int32 GridSize, const float* Heights, const float DistanceBias, \
		const float VolumeScale, const float VolumeDistanceRange, const float VolumeDistanceMin, const int32 NumBricksZ, \
		const float OriginZ, const int32 BrickSize, const int32 UniqueBrickSize, uint8** Bricks), \
		(BrickX, BrickY, SizeX, SizeY, MinX, MinY, SampleSize, SamplesPerVoxel, GridSize, Heights, DistanceBias, \
		VolumeScale, VolumeDistanceRange, VolumeDistanceMin, NumBricksZ, OriginZ, BrickSize, UniqueBrickSize, Bricks))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelMesherDistanceFieldBuilder)
