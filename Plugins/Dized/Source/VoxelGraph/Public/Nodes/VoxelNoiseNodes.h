#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNoiseNodes.generated.h"

// Seeds and single-octave noise compute nodes.

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MixSeeds : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MixSeeds, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeSeeds : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_MakeSeeds, Seed)

	UPROPERTY()
	int32 NumNewSeeds = 1;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_PerlinNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_PerlinNoise2D, Position, Amplitude, FeatureScale, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_PerlinNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_PerlinNoise3D, Position, Amplitude, FeatureScale, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CellularNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CellularNoise2D, Position, Amplitude, FeatureScale, Jitter, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CellularNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CellularNoise3D, Position, Amplitude, FeatureScale, Jitter, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TrueDistanceCellularNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TrueDistanceCellularNoise2D, Position, Amplitude, FeatureScale, Jitter, Seed, Value, CellPosition, FirstNeighborPosition, FirstNeighborDistance, SecondNeighborPosition, SecondNeighborDistance, ThirdNeighborPosition, ThirdNeighborDistance)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TrueDistanceCellularNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TrueDistanceCellularNoise3D, Position, Amplitude, FeatureScale, Jitter, Seed, Value, CellPosition, FirstNeighborPosition, FirstNeighborDistance, SecondNeighborPosition, SecondNeighborDistance, ThirdNeighborPosition, ThirdNeighborDistance)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SimplexNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SimplexNoise2D, Position, Amplitude, FeatureScale, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SimplexNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SimplexNoise3D, Position, Amplitude, FeatureScale, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_ValueNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_ValueNoise2D, Position, Amplitude, FeatureScale, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_ValueNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_ValueNoise3D, Position, Amplitude, FeatureScale, Seed, Value)
};
