#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Nodes/VoxelNode.h"
#include "Objects/VoxelObjectPtr.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelScatterDefaultsTestTypes.generated.h"

// Makes what reaches it instanceable: the points on In or, when there are none, one point at the
// centre of Bounds when that box has a volume, each given Mesh as its "Mesh". Lets a scatter node
// show the points of a graph function that gives no mesh, or a box.
USTRUCT()
struct FVoxelScatterDefaultsTestNode_Mesh : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef BoundsPin = DeclareInputPin(BoundsPin, FVoxelPinType::Make<FVoxelBox>(), TEXT("Bounds"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	static FVoxelObjectPtr Mesh;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
