#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGPointNodes.generated.h"

// The nodes between a voxel graph and the procedural element that runs it over its points: the
// points it passes in, the named point sets it reads back, and a merge of point sets.
//
//     FVoxelOutputNode_OutputPoints Output;
//     Output.PinNames = {"Points", "A", "A"};
//     Output.FixupPins();    // PinNames Points_0, A, A_0; pins Points, Points_0, A, A_0
//
// They compute inside a graph query on the evaluating thread and never change a set they receive.

// The query's point set ("{0}: No points passed in input" and an empty set without one).
USTRUCT()
struct VOXELPCG_API FVoxelNode_GetInputPoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PointsPin = DeclareOutputPin(PointsPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Points"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// The concatenation of its inputs, in element order (FVoxelPointSet::Merge).
USTRUCT()
struct VOXELPCG_API FVoxelNode_MergePoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelArrayInputPinRef InputPin = DeclareArrayInputPin(InputPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Input"), EVoxelPinMetadataFlags::None, 2);
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// The graph's point output: "Points", then one point-set input per PinNames entry, each also an
// output pin of the procedural node of the same name.
USTRUCT()
struct VOXELPCG_API FVoxelOutputNode_OutputPoints : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PointsPin = DeclareInputPin(PointsPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Points"));

	// Distinct, and none "Points", once FixupPins ran.
	UPROPERTY()
	TArray<FName> PinNames;

	TArray<FVoxelInputPinRef> ExtraPins;

	// Rebuilds the extra pins from PinNames, first giving repeated names (and "Points") the next
	// free number suffix in place.
	void FixupPins();
	// Points first, then the extra pins in order.
	TArray<const FVoxelInputPinRef*> GetPointPins() const;

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void PostSerialize() override;
};
