#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelScatterMeshTestTypes.generated.h"

class FVoxelDependency;

// Hands every evaluation the points the test set, reading Dependency over the chunk when set, so
// that a test can invalidate what the chunks computed.
USTRUCT()
struct FVoxelScatterMeshTestNode_Points : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	// Null gives an empty set.
	static TSharedPtr<const FVoxelPointSet> Points;
	static TSharedPtr<FVoxelDependency> Dependency;
	static std::atomic<int32> NumComputes;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
