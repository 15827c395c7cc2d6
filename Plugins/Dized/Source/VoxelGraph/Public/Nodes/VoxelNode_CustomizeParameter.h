#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_CustomizeParameter.generated.h"

// Sets how a parameter shows where the graph is used: visible, read-only, display name.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CustomizeParameter : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_CustomizeParameter, IsVisible, IsReadOnly, DisplayName)

	UPROPERTY()
	FGuid ParameterGuid;

	UPROPERTY()
	FName ParameterName;
};
