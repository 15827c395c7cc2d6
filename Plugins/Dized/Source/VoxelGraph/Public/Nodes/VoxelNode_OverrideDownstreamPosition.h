#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_OverrideDownstreamPosition.generated.h"

// Evaluates Data at other positions: everything feeding Data is computed in a copy of the query
// whose 3D positions are Position (2D positions of the query stay visible), and OutData is that
// value, of Data's type.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_OverrideDownstreamPosition : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_OverrideDownstreamPosition, Data, Position, OutData)

	FVoxelInputPinRef DataPin = DeclareInputPin(DataPin, FVoxelPinType::MakeWildcard(), DataPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), PositionPinName);
	FVoxelOutputPinRef OutDataPin = DeclareOutputPin(OutDataPin, FVoxelPinType::MakeWildcard(), OutDataPinName, {}, EVoxelPinFlags::Promotable);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
