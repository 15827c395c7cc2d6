#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelDomainWarpNodes.generated.h"

// Domain-warp nodes: displace a position by layered noise.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_DomainWarp2D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_DomainWarp2D, Position, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength, NumOctaves, Seed, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_DomainWarp3D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_DomainWarp3D, Position, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength, NumOctaves, Seed, Value)
};
