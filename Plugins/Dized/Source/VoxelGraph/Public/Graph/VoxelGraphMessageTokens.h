#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraphNodeRef.h"
#include "Messages/VoxelMessageToken.h"
#include "VoxelGraphMessageTokens.generated.h"

// Message tokens that point into a graph: at a node, at a node standing for several merged
// nodes, or at one pin of a node. They print the node's title and link to its terminal graph.
//
//     const TSharedRef<FVoxelMessageToken_PinRef> Token = FVoxelUtilities::MakeToken<FVoxelMessageToken_PinRef>();
//     Token->NodeRef = Node.GetNodeRef();
//     Token->PinName = TEXT("A");
//     Token->ToString(); // "Add.A"
//
// The tokens are plain values: they never merge with a neighbour, hash by node identity (not by
// title), and resolve their graph only in AddObjects, so a token whose graph is gone still prints.
// Any thread, except AddObjects, which resolves engine objects.
USTRUCT()
struct FVoxelMessageToken_NodeRef : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelGraphNodeRef NodeRef;

	[[nodiscard]] static TSharedRef<FVoxelMessageToken> Make(const FVoxelGraphNodeRef& NodeRef);

	virtual uint32 GetHash() const override;
	virtual FString ToString() const override;
	virtual void AddObjects(TSet<const UObject*>& Objects) const override;
};

USTRUCT()
struct FVoxelMessageToken_PinRef : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelGraphNodeRef NodeRef;
	FName PinName;

	virtual uint32 GetHash() const override;
	// "<title>.<pin>".
	virtual FString ToString() const override;
	virtual void AddObjects(TSet<const UObject*>& Objects) const override;
};

USTRUCT()
struct FVoxelMessageToken_MergedNodeRef : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelGraphNodeRef NodeRef;
	// The other nodes that NodeRef stands for after merging.
	TArray<FVoxelGraphNodeRef> ChildNodeRefs;

	virtual uint32 GetHash() const override;
	// "<title>", or "<title> [Merged <children + 1> nodes]" when there are children.
	virtual FString ToString() const override;
	virtual void AddObjects(TSet<const UObject*>& Objects) const override;
};
