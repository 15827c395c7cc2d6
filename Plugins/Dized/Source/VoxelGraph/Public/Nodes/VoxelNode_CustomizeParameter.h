#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_CustomizeParameter.generated.h"

// Sets how a parameter shows where the graph is used: visible, read-only, display name.
// The graph compiler checks that the parameter it names exists.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CustomizeParameter : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_CustomizeParameter, IsVisible, IsReadOnly, DisplayName)

	FVoxelInputPinRef IsVisiblePin = DeclareInputPin(IsVisiblePin, FVoxelPinType::Make<bool>(), IsVisiblePinName);
	FVoxelInputPinRef IsReadOnlyPin = DeclareInputPin(IsReadOnlyPin, FVoxelPinType::Make<bool>(), IsReadOnlyPinName);
	FVoxelInputPinRef DisplayNamePin = DeclareInputPin(DisplayNamePin, FVoxelPinType::Make<FName>(), DisplayNamePinName);

	UPROPERTY()
	FGuid ParameterGuid;

	UPROPERTY()
	FName ParameterName;

	// Kept by the compiler with what it reads; it computes nothing.
	virtual bool IsQueryable() const override
	{
		return true;
	}
};
