#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "PinValues/VoxelPinValue.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelFunctionInputNodes.generated.h"

// The nodes of a function graph's inputs: the input itself, its default and its preview value.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInputBase : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FGuid Guid;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInput : public FVoxelNode_FunctionInputBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionInput, Value)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInputDefault : public FVoxelNode_FunctionInputBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionInputDefault, Default)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInputPreview : public FVoxelNode_FunctionInputBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionInputPreview, Preview)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInput_WithDefaults : public FVoxelNode_FunctionInputBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionInput_WithDefaults, Default, Preview, Value)

	FVoxelInputPinRef DefaultPin = DeclareInputPin(DefaultPin, FVoxelPinType::MakeWildcard(), DefaultPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelInputPinRef PreviewPin = DeclareInputPin(PreviewPin, FVoxelPinType::MakeWildcard(), PreviewPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard(), ValuePinName, {}, EVoxelPinFlags::Promotable);

	UPROPERTY()
	bool bHasDefaultNode = false;

	UPROPERTY()
	bool bHasPreviewNode = false;

	UPROPERTY()
	FVoxelPinValue DefaultValue;
};
