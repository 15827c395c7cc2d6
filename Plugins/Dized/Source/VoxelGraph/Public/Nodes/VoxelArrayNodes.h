#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelArrayNodes.generated.h"

// Nodes over buffers seen as arrays.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_ArrayLength : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_ArrayLength, Values, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_ArrayGetItem : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_ArrayGetItem, Values, Index, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeArray : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_MakeArray, Item, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AddToArray : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_AddToArray, Array, Item, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AppendArray : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_AppendArray, A, B, Result)
};
