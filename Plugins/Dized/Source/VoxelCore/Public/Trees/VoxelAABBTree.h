#pragma once

#include "CoreMinimal.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Templates/SharedPointer.h"
#include "Containers/VoxelChunkedArray.h"
#include "Math/VoxelFloatBox.h"
#include "Trees/VoxelAABBTreeWalk.h"

// An immutable two-children bounding-volume tree over single-precision element boxes, each with
// an int32 payload. Built once, then shared read-only: any number of threads may query at once.
//
// 	TVoxelChunkedArray<FVoxelBox> Boxes = ...;
// 	const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::CreateFromBoxes(Boxes);
// 	Tree->ForEachIntersection(FVoxelFloatBox::FromDouble(Query), [&](const int32 Payload) { ... });
//
// Double boxes enter the tree rounded outward (FVoxelFloatBox::FromDouble), and every test is
// inclusive, so a box that only touches the query is reported. An empty tree has no nodes and
// answers nothing. A node with more than MaxChildrenInLeaf elements is split at the mean of the
// element centres along the axis where they vary most; elements that cannot be separated (equal
// centres) stay in one leaf, however many there are.
class FVoxelAABBTree
{
public:
	// The input of a build: seven arrays of the same length, each with 16 spare entries so that the
	// kernels may read whole vectors past the last element. The build reorders them in place.
	struct FElements
	{
		TArray<int32> Payload;
		TArray<float> MinX;
		TArray<float> MinY;
		TArray<float> MinZ;
		TArray<float> MaxX;
		TArray<float> MaxY;
		TArray<float> MaxZ;

		[[nodiscard]] int32 Num() const
		{
			return Payload.Num();
		}
		void Reserve(int32 Number);
		// Sets the length without initializing the new entries.
		void SetNum(int32 Number);
		void Add(const FVoxelFloatBox& Bounds, int32 InPayload);
		void Set(int32 Index, const FVoxelFloatBox& Bounds, int32 InPayload);
	};

	struct alignas(16) FNode
	{
		FVoxelFloatBox ChildBounds0;
		FVoxelFloatBox ChildBounds1;
		// Node indices, or for a leaf ChildIndex0 is the index in Leaves.
		int32 ChildIndex0 = -1;
		int32 ChildIndex1 = -1;
		bool bLeaf = false;
	};

	// A half-open range into Payloads and ElementBounds.
	struct FLeaf
	{
		int32 Start = 0;
		int32 End = 0;
	};

	// SplitSetting: an item is split only while its split counter (0 at the root, -1 below) is
	// smaller; every factory passes 1, so it never stops a split, and 0 or less keeps one leaf.
	explicit FVoxelAABBTree(int32 InMaxChildrenInLeaf = 12, int32 InSplitSetting = 1);

	// Fills an empty tree; an empty list leaves it without nodes. Payload moves into the tree.
	void Build(FElements&& Elements);

	[[nodiscard]] static TSharedRef<const FVoxelAABBTree> Create(FElements&& Elements);
	// Element i is box i rounded outward, payload i.
	[[nodiscard]] static TSharedRef<const FVoxelAABBTree> CreateFromBoxes(const TVoxelChunkedArray<FVoxelBox>& Boxes);
	[[nodiscard]] static TSharedRef<const FVoxelAABBTree> CreateFromFloatBoxes(const TVoxelChunkedArray<FVoxelFloatBox>& Boxes);

	[[nodiscard]] int32 GetMaxChildrenInLeaf() const
	{
		return MaxChildrenInLeaf;
	}
	[[nodiscard]] const FVoxelFloatBox& GetBounds() const
	{
		return Bounds;
	}
	[[nodiscard]] const TArray<FNode>& GetNodes() const
	{
		return Nodes;
	}
	[[nodiscard]] const TArray<FLeaf>& GetLeaves() const
	{
		return Leaves;
	}
	[[nodiscard]] const TArray<int32>& GetPayloads() const
	{
		return Payloads;
	}
	[[nodiscard]] const TArray<FVoxelFloatBox>& GetElementBounds() const
	{
		return ElementBounds;
	}
	[[nodiscard]] int32 NumElements() const
	{
		return Payloads.Num();
	}
	[[nodiscard]] bool IsEmpty() const
	{
		return Nodes.Num() == 0;
	}

	// Calls Lambda(Payload) for each element whose box overlaps Query, walking from node 0 with an
	// inline stack of 64 entries; child 0 is pushed before child 1. When Lambda returns bool, false
	// stops the walk, and the function returns false when it was stopped.
	template <typename LambdaType>
	bool ForEachIntersection(const FVoxelFloatBox& Query, LambdaType&& Lambda) const
	{
		return VoxelAABBTreeWalk::ForEachOverlappingLeaf(Nodes, Query, [&](const int32 LeafIndex)
		{
			const FLeaf& Leaf = Leaves[LeafIndex];
			for (int32 Index = Leaf.Start; Index < Leaf.End; Index++)
			{
				if (ElementBounds[Index].Intersects(Query) && !VoxelAABBTreeWalk::Visit(Lambda, Payloads[Index]))
				{
					return false;
				}
			}
			return true;
		});
	}

	// True at the first element box that overlaps Query; false for an empty tree.
	[[nodiscard]] bool AnyIntersection(const FVoxelFloatBox& Query) const
	{
		return !ForEachIntersection(Query, [](int32) { return false; });
	}

	// Root at depth 0; at least 1.
	[[nodiscard]] int32 GetDepth() const;
	// Calls DrawBox with the two child boxes of every inner node at depth Level mod GetDepth(), in
	// walk order; a negative remainder draws nothing. The caller's drawer applies its own matrix.
	void DrawDebugLevel(TFunctionRef<void(const FVoxelBox& Box)> DrawBox, int32 Level) const;
	// Calls DrawBox with every element box.
	void DrawDebugElements(TFunctionRef<void(const FVoxelBox& Box)> DrawBox) const;

private:
	int32 MaxChildrenInLeaf;
	int32 SplitSetting;
	FVoxelFloatBox Bounds;
	TArray<FNode> Nodes;
	TArray<FLeaf> Leaves;
	TArray<int32> Payloads;
	TArray<FVoxelFloatBox> ElementBounds;
};
