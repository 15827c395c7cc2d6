#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelNode_Select.generated.h"

// Passes on one of its option pins, chosen by Index: a bool ("False", "True"), an Int32 or a
// Byte (NumIntegerOptions pins, Option_0, Option_1, ...) or an enumeration (one pin per value
// below its largest, hidden pins filling the gaps, at most GVoxelMaxGeneratedPins).
//
// A uniform index computes only the chosen option. A per-element index splits the query: each
// option is computed only over the elements that chose it, in a sub-query holding their
// positions, and the branches are merged back; elements whose index names no option come out
// as zero. When every element chose one option, that option runs over the whole query and is
// handed on as it is. An index out of range leaves Result at its type's default; a branch of a
// wrong size reports "{0}: Inputs have different buffer sizes".
USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Select : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelInputPinRef IndexPin = DeclareInputPin(IndexPin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("Index"), EVoxelPinMetadataFlags::DisplayLast, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard(), TEXT("Result"), {}, EVoxelPinFlags::Promotable);
	// One per option pin, in option order; bound by Initialize.
	TArray<FVoxelInputPinRef> OptionPins;

	UPROPERTY()
	int32 NumIntegerOptions = 2;

	FVoxelNode_Select();

	// Rebuilds the option pins from the current type of Index, each typed as Result. Editors
	// call it after changing Index's type or NumIntegerOptions.
	void FixupValuePins();
	// The number of option pins an index type asks for, clamped to GVoxelMaxGeneratedPins;
	// bClamped tells whether the asked number was larger.
	int32 GetNumOptions(const FVoxelPinType& IndexType, bool& bClamped) const;

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	// The archive form stays visible beside this override.
	using FVoxelNode::PostSerialize;
	virtual void PostSerialize() override;

private:
	void SelectUniform(FVoxelGraphQuery& Query) const;
	void SelectBuffer(FVoxelGraphQuery& Query) const;
	void ForwardOption(FVoxelGraphQuery& Query, int32 Option) const;
};
