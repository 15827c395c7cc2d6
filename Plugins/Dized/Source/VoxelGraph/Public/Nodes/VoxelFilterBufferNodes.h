#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelFilterBufferNodes.generated.h"

// Keeps the elements of a buffer whose condition byte is exactly 1, in order: the output is as
// long as the number of such elements. A one-element condition hands Value on whole (true) or
// gives an empty buffer; a Value of one element broadcasts. Other counts that differ report
// "{0}: Inputs have different buffer sizes".

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FilterBuffer : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FilterBuffer, Value, Condition, OutValue)

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::MakeWildcard().GetBufferType(), ValuePinName);
	FVoxelInputPinRef ConditionPin = DeclareInputPin(ConditionPin, FVoxelPinType::Make<bool>().GetBufferType(), ConditionPinName);
	FVoxelOutputPinRef OutValuePin = DeclareOutputPin(OutValuePin, FVoxelPinType::MakeWildcard().GetBufferType(), OutValuePinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_FilterBuffer : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelInputPinRef ConditionPin = DeclareInputPin(ConditionPin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("Condition"), EVoxelPinMetadataFlags::DisplayLast);
	// The generated pairs Value_1 / FilteredValue_1, Value_2 / FilteredValue_2, ...
	TArray<FVoxelInputPinRef> ValuePins;
	TArray<FVoxelOutputPinRef> FilteredValuePins;

	UPROPERTY()
	int32 NumBufferPins = 1;

	FVoxelTemplateNode_FilterBuffer();

	// Rebuilds the generated pairs for NumBufferPins (at most GVoxelMaxGeneratedPins), keeping
	// the type of each pair that stays. Editors call it after changing NumBufferPins.
	void FixupBuffers();

	// The archive form stays visible beside this override.
	using FVoxelNode::PostSerialize;
	virtual void PostSerialize() override;
	// One FilterBuffer node per pair, all fed the one condition.
	virtual void ExpandPins(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins, TArray<FVoxelCompilePin*>& OutPins) const override;
};
