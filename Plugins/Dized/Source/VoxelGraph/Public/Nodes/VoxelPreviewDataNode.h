#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelPreviewDataNode.generated.h"

// The base of the nodes that hand data to the graph preview.

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewDataNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
