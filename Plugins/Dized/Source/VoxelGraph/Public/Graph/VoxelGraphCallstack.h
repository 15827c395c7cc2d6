#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraphNodeRef.h"
#include "Messages/VoxelMessageToken.h"
#include "VoxelGraphCallstack.generated.h"

// One frame of a chain of graph calls: the calling node and the caller's frame. A query shares
// its innermost frame; frames never change once linked, so a chain may be read from any thread
// while any holder keeps its innermost frame alive.
//
//     const TSharedRef<FVoxelGraphCallstack> Frame = MakeShared<FVoxelGraphCallstack>();
//     Frame->NodeRef = CallNode.GetNodeRef();
//     Frame->Parent = Query.Callstack;    // null for the outermost call
struct FVoxelGraphCallstack
{
	FVoxelGraphNodeRef NodeRef;
	// The other nodes the calling node stands for after merging.
	TArray<FVoxelGraphNodeRef> OtherNodeRefs;
	// Shared, so that a message holding the innermost frame keeps the whole chain.
	TSharedPtr<const FVoxelGraphCallstack> Parent;

	// Outermost call first, "A -> B -> C": frames without a node and frames repeating the frame
	// printed just before them are left out.
	[[nodiscard]] FString ToString() const;
	// Over every frame, innermost first.
	[[nodiscard]] uint32 GetHash() const;
};

// "\nCallstack: " followed by the chain; a token without a chain prints that prefix alone.
USTRUCT()
struct FVoxelMessageToken_GraphCallstack : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<const FVoxelGraphCallstack> Callstack;

	virtual uint32 GetHash() const override;
	virtual FString ToString() const override;
};
