#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGPointNodeTestTypes.generated.h"

// One run of FVoxelPCGTestNode_Value: the point set of its query (null without one) and whether
// the query carried chunk bounds, and which.
struct FVoxelPCGTestValueRun
{
	int32 Key = 0;
	TSharedPtr<const FVoxelPointSet> PointSet;
	bool bHasExtendedBounds = false;
	FVector ExtendedMin = FVector::ZeroVector;
	FVector ExtendedMax = FVector::ZeroVector;
};

// Puts out the value registered under Key, whatever the query, and records every run, so a test
// sees which query evaluated an input and how often.
USTRUCT()
struct FVoxelPCGTestNode_Value : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	// Reflected, so that sources of different values are never merged.
	UPROPERTY()
	int32 Key = 0;

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard(), TEXT("Value"));

	static TMap<int32, FVoxelRuntimePinValue> Registry;
	static TArray<FVoxelPCGTestValueRun> Runs;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// What the tests evaluate: two point sets (a node's two outputs) and one value of the type the
// test gives it.
USTRUCT()
struct FVoxelPCGTestNode_PointOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PointsPin = DeclareInputPin(PointsPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Points"));
	FVoxelInputPinRef OtherPin = DeclareInputPin(OtherPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Other"));
	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::MakeWildcard(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
