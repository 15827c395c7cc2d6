#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPointCacheTestTypes.generated.h"

class FVoxelDependency;

// The points of a lattice of Spacing around the chunk of the evaluation, at Z 0: those of the
// chunk's own half-open box [Min, Max) on X and Y, and, marked "IsNeighbor", those up to Margin
// beyond it. Each point has "Position", "Id" (its lattice index packed) and "Extra" (1). Every
// evaluation counts in NumComputes, records its chunk box and reads Dependency over it.
USTRUCT()
struct FVoxelPointCacheTestNode_Lattice : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	double Spacing = 250.0;
	UPROPERTY()
	double Margin = 0.0;

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	static std::atomic<int32> NumComputes;
	static TArray<FVoxelBox> ComputedChunks;
	static TSharedPtr<FVoxelDependency> Dependency;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// What the tests evaluate: the point set on In.
USTRUCT()
struct FVoxelPointCacheTestNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
};
