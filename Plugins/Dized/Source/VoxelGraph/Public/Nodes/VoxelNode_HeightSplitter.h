#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelNode_HeightSplitter.generated.h"

// Splits a height into layer weights; its layer pins come from NumLayerPins.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_HeightSplitter : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 NumLayerPins = 1;
};
