#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelTemplateNode.generated.h"

// The base of the type-generic nodes that the compiler replaces by compute nodes of the right value type.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
