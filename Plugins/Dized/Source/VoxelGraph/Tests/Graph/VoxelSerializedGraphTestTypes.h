#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Graph/VoxelSerializedGraph.h"
#include "VoxelSerializedGraphTestTypes.generated.h"

// Small nodes for the serialized-graph tests: the catalogue's nodes are not needed to store,
// copy and load a graph.

USTRUCT()
struct FVoxelSerializedGraphTestNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	float Value = 1.f;
};

USTRUCT()
struct FVoxelSerializedGraphTestMakeNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 NumParts = 3;
};

// A virtual structure that is not a node, as a damaged or hand-edited asset may hold.
USTRUCT()
struct FVoxelSerializedGraphTestNotANode : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 Value = 0;
};

// The graph record as an older writer stored it: fewer members, one since removed and one
// since retyped.
USTRUCT()
struct FVoxelSerializedGraphTestOldGraph
{
	GENERATED_BODY()

	UPROPERTY()
	FString OutputNodeName;

	UPROPERTY()
	TMap<FName, FVoxelSerializedNode> NodeNameToNode;

	UPROPERTY()
	int32 RemovedMember = 0;

	UPROPERTY()
	bool bIsValid = false;
};
