#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelGradientNodes.generated.h"

// Gradients of a value by finite differences of the position.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_GetGradient2D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_GetGradient2D, Value, Granularity, Normalize, Gradient)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_GetGradient3D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_GetGradient3D, Value, Granularity, Normalize, Gradient)
};
