#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "UObject/ObjectPtr.h"
#include "VoxelCallFunctionNodes.generated.h"

class UVoxelGraph;
class UVoxelFunctionLibraryAsset;

// Nodes that call a function graph: of this graph, of another graph, or the parent's main graph.
// They make their pins from the called function, so they own no pin-name constants.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallFunction : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// Re-declares the pins from the called graph, before a graph holding the node is compiled.
	// Graph owns the terminal graph being compiled (null for a class default object); the flags
	// are for the caller, which the compiler ignores. This base calls nothing and does nothing.
	virtual void RefreshPins(UVoxelGraph* Graph, bool& bOutFlagA, bool& bOutFlagB)
	{
	}
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallMemberFunction : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FGuid Guid;

	// The graph whose function is called, when it is not the graph holding the node.
	UPROPERTY()
	TObjectPtr<UVoxelGraph> ContextOverride;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallExternalFunction : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	TObjectPtr<UVoxelFunctionLibraryAsset> FunctionLibrary;

	UPROPERTY()
	FGuid Guid;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallParentMainGraph : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	TObjectPtr<UVoxelGraph> ContextOverride;
};
