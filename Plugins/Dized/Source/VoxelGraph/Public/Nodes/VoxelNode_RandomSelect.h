#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_RandomSelect.generated.h"

// Picks one of several values at random, by weight.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_RandomSelect : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_RandomSelect, Seed, Values, Weights, Result, Index)
};
