#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelNode_Select.generated.h"

// Selects one of its option pins; the integer form starts with NumIntegerOptions options.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Select : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 NumIntegerOptions = 2;
};
