#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGNeighborTestTypes.generated.h"

// One evaluation of FVoxelPCGTestNode_Points: its set and the chunk bounds of its query.
struct FVoxelPCGTestPointsRun
{
	int32 SetIndex = 0;
	bool bHasChunkBounds = false;
	FVoxelBox ChunkBounds;
	bool bHasExtendedBounds = false;
	FVoxelBox ExtendedBounds;
	// The instance it handed out.
	const void* Memory = nullptr;
};

// The point set Sets[SetIndex], and a record of the chunk bounds of every query it ran in (unset
// for a query without them), so a test sees which query evaluated it.
USTRUCT()
struct FVoxelPCGTestNode_Points : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 SetIndex = 0;

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	static TArray<TSharedPtr<const FVoxelPointSet>> Sets;
	static TArray<FVoxelPCGTestPointsRun> Runs;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// What the tests evaluate: a point set and three double-vector buffers.
USTRUCT()
struct FVoxelPCGTestNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PointsPin = DeclareInputPin(PointsPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Points"));
	FVoxelInputPinRef FirstPin = DeclareInputPin(FirstPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("First"));
	FVoxelInputPinRef SecondPin = DeclareInputPin(SecondPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Second"));
	FVoxelInputPinRef ThirdPin = DeclareInputPin(ThirdPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Third"));
};
