#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_BreakStruct.generated.h"

// Splits a value of a user-defined structure into one output per member, generated as for
// MakeStruct. A member the value lacks leaves its output at its type's default.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_BreakStruct : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_BreakStruct, Struct)

	FVoxelInputPinRef StructPin = DeclareInputPin(StructPin, FVoxelPinType::MakeWildcard(), StructPinName);
	// One per member pin, in member order; bound by Initialize.
	TArray<FVoxelOutputPinRef> MemberPins;

	// Rebuilds the member pins from the current type of Struct.
	void FixupMemberPins();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	// The archive form stays visible beside this override.
	using FVoxelNode::PostSerialize;
	virtual void PostSerialize() override;
};
