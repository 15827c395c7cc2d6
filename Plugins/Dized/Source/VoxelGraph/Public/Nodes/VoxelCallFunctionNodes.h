#pragma once

#include "CoreMinimal.h"
#include "VoxelNode.h"
#include "VoxelCallFunctionNodes.generated.h"

// Nodes that call a function graph: of this graph, of another graph, or the parent's main graph.
// They make their pins from the called function, so they own no pin-name constants.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallFunction : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallMemberFunction : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FGuid Guid;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallExternalFunction : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FGuid Guid;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallParentMainGraph : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
