#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGNeighborNodes.generated.h"

// Point nodes that relate the points of a set to other points by distance: the nearest
// references of every point, and thinning so that no two points stay closer than a distance.
//
//     QueryPoints, ReferencePoints -> FindNearestNeighbors(MaxDistance 300, BoundsExtension 1)
//     In -> PruneByDistance(Distance 150, BoundsExtension 1) -> Out
//
// Both read "Position" (double vectors) only, evaluate their point input over the chunk bounds
// grown by distance × BoundsExtension, and report bad settings as node messages; the graph goes
// on with their outputs' defaults.

// The three nearest reference points of every query point within MaxDistance, nearest first; a
// NaN vector where fewer are found, and one NaN vector per output without references.
USTRUCT()
struct VOXELPCG_API FVoxelNode_FindNearestNeighbors : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef QueryPointsPin = DeclareInputPin(QueryPointsPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("QueryPoints"));
	FVoxelInputPinRef ReferencePointsPin = DeclareInputPin(ReferencePointsPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("ReferencePoints"));
	FVoxelInputPinRef MaxDistancePin = DeclareInputPin(MaxDistancePin, FVoxelPinType::Make<float>(), TEXT("MaxDistance"));
	FVoxelInputPinRef BoundsExtensionPin = DeclareInputPin(BoundsExtensionPin, FVoxelPinType::Make<float>(), TEXT("BoundsExtension"));
	FVoxelOutputPinRef FirstNeighborPositionPin = DeclareOutputPin(FirstNeighborPositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("FirstNeighborPosition"));
	FVoxelOutputPinRef SecondNeighborPositionPin = DeclareOutputPin(SecondNeighborPositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("SecondNeighborPosition"));
	FVoxelOutputPinRef ThirdNeighborPositionPin = DeclareOutputPin(ThirdNeighborPositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("ThirdNeighborPosition"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// The points of In, in order, that no earlier kept point lies closer than Distance to; In itself
// for a Distance below 0.0001, every point for a NaN Distance.
USTRUCT()
struct VOXELPCG_API FVoxelNode_PruneByDistance : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef DistancePin = DeclareInputPin(DistancePin, FVoxelPinType::Make<float>(), TEXT("Distance"));
	FVoxelInputPinRef BoundsExtensionPin = DeclareInputPin(BoundsExtensionPin, FVoxelPinType::Make<float>(), TEXT("BoundsExtension"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
