#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Kernels/VoxelMeshStampKernels.h"

// The mesh kernels index a voxelized mesh's arrays without checking them, so loaded data must pass this
// test before a stamp or a sampling node uses it:
//
//	FString Error;
//	if (!ValidateVoxelizedMeshData(View, /*bForTricubic*/ true, Error))
//	{
//		UE_LOG(LogVoxel, Error, TEXT("%s: %s"), *Path, *Error);  // and keep the mesh out of every stamp
//	}
//
// It reads the arrays (each metadata index once), allocates nothing and may run on any thread. A mesh
// that passes keeps every kernel read inside its arrays; one that fails gets the first fault found.
struct FVoxelVoxelizedMeshDataView
{
	VoxelKernels::int3 Size{};
	// As stored: the kernels take it converted to float.
	int32 VoxelSize = 0;
	TConstArrayView<float> Distances;
	// Empty for a mesh without metadata, else one entry per sample.
	TConstArrayView<int32> MetadataIndices;
	int32 NumMetadataEntries = 0;
	// The value count of each metadata channel of the mesh.
	TConstArrayView<int32> ChannelValueCounts;
};

// Tricubic sampling needs 4 to 2050 samples per axis, trilinear 3 or more; bForTricubic asks for both.
bool ValidateVoxelizedMeshData(const FVoxelVoxelizedMeshDataView& Data, bool bForTricubic, FString& OutError);
