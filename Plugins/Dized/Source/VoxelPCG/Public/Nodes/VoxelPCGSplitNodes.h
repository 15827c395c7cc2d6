#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "PinTypes/VoxelSeed.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGSplitNodes.generated.h"

// Point nodes that divide a set in two without changing any point, keeping the points' order on
// each side: by a per-point condition the graph computes for In's points, or by chance against
// each point's density.
//
//     In -> SplitPoints(Condition <- X of GetPointPosition > 0) -> True, False
//     In -> DensityFilter(Density <- GetPointDensity, Seed) -> A, B    // B with probability Density
//
// A point's side in DensityFilter depends only on Seed, its "Id" and its density: reordering or
// thinning the set moves no point to the other side. A side without points gets an empty set; a
// one-value condition hands In itself to its side. Nothing is locked; every step runs on the
// evaluating thread.

USTRUCT()
struct VOXELPCG_API FVoxelNode_SplitPoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef ConditionPin = DeclareInputPin(ConditionPin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("Condition"));
	FVoxelOutputPinRef TruePin = DeclareOutputPin(TruePin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("True"));
	FVoxelOutputPinRef FalsePin = DeclareOutputPin(FalsePin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("False"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// Each point goes to B with a probability of its density and to A otherwise: a density of 1 or
// more always gives B, 0 or less always A, NaN B.
USTRUCT()
struct VOXELPCG_API FVoxelNode_DensityFilter : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef DensityPin = DeclareInputPin(DensityPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Density"));
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("Seed"));
	FVoxelOutputPinRef APin = DeclareOutputPin(APin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("A"));
	FVoxelOutputPinRef BPin = DeclareOutputPin(BPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("B"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// The key of the node's draws for Seed, and a point's draw in [0, 1) under it: the point
	// goes to A when its draw is at least its density.
	[[nodiscard]] static uint64 GetStreamKey(FVoxelSeed Seed);
	[[nodiscard]] static float GetDraw(uint64 StreamKey, uint64 PointId);
};
