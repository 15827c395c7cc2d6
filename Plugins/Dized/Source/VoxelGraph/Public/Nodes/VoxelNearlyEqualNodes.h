#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNearlyEqualNodes.generated.h"

// Equality within a tolerance.

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NearlyEqual_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NearlyEqual_Float, A, B, ErrorTolerance, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NearlyEqual_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NearlyEqual_Double, A, B, ErrorTolerance, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_NearlyEqual : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_NearlyEqual, A, B, ErrorTolerance, Result)
};
