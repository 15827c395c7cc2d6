#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelLerpNodes.generated.h"

// Linear and smooth-step interpolation.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_LerpBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_LerpBase, A, B, Alpha, Clamp, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Lerp : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Lerp, A, B, Alpha, Clamp, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Lerp : public FVoxelTemplateNode_LerpBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SmoothStep : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SmoothStep, A, B, Alpha, Clamp, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_SmoothStep : public FVoxelTemplateNode_LerpBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
