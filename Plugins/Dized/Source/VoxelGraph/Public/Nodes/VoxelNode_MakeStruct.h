#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_MakeStruct.generated.h"

// Builds a value of a user-defined structure from one input per member, generated from the
// structure's members (own first, then each super structure's) once Struct has a type. A buffer
// Struct gets one buffer per member, shared, whatever their counts. Any other structure gets no
// member pins and gives Struct's default.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeStruct : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_MakeStruct, Struct)

	FVoxelOutputPinRef StructPin = DeclareOutputPin(StructPin, FVoxelPinType::MakeWildcard(), StructPinName);
	// One per member pin, in member order; bound by Initialize.
	TArray<FVoxelInputPinRef> MemberPins;

	// Rebuilds the member pins from the current type of Struct.
	void FixupMemberPins();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	// The archive form stays visible beside this override.
	using FVoxelNode::PostSerialize;
	virtual void PostSerialize() override;
};
