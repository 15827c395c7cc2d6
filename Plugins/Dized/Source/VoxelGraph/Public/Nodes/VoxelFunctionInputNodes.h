#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "PinValues/VoxelPinValue.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelFunctionInputNodes.generated.h"

// The nodes of a function graph's inputs: the input itself, its default and its preview value.
// Only the editable graph holds the first three: the compiler replaces all of them for one input
// by one FVoxelNode_FunctionInput_WithDefaults, the only one that runs.
//
// Called, it reads the caller's input pin in the calling query (its producer computed there on
// demand, with the function's own positions when a node of the function changed them); left
// unlinked by the caller, the function's Default node, else the caller's typed pin value, else
// the input's stored default. Evaluated alone, in a preview environment only: the Preview node,
// else the Default node, else the stored default. Read only during evaluation.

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

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard(), ValuePinName, {}, EVoxelPinFlags::Promotable);
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInputDefault : public FVoxelNode_FunctionInputBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionInputDefault, Default)

	FVoxelInputPinRef DefaultPin = DeclareInputPin(DefaultPin, FVoxelPinType::MakeWildcard(), DefaultPinName, {}, EVoxelPinFlags::Promotable);
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionInputPreview : public FVoxelNode_FunctionInputBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionInputPreview, Preview)

	FVoxelInputPinRef PreviewPin = DeclareInputPin(PreviewPin, FVoxelPinType::MakeWildcard(), PreviewPinName, {}, EVoxelPinFlags::Promotable);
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

	// DefaultValue as the Value pin's runtime type; empty when DefaultValue is not valid.
	FVoxelRuntimePinValue RuntimeDefaultValue;

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;

private:
	// Queues the copy of Pin's value in ReadQuery (its producer computed there first) into
	// Query's Value slot; Holder keeps Pin alive until then.
	void QueueCopy(FVoxelGraphQuery& Query, const FVoxelInputPinRef& Pin, FVoxelGraphQuery& ReadQuery, const TSharedPtr<const FVoxelInputPinRef>& Holder = {}) const;
	void StoreValue(FVoxelGraphQuery& Query, const FVoxelRuntimePinValue& Value) const;
};
