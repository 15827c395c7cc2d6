#pragma once

#include "CoreMinimal.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Templates/SharedPointer.h"
#include "Containers/VoxelChunkedArray.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelIntBox2D.h"
#include "Trees/VoxelAABBTreeWalk.h"

// The 2D counterpart of FVoxelAABBTree, in double precision, whose leaves own their elements.
// Immutable once built; any number of threads may query it.
//
// 	const TSharedRef<const FVoxelAABBTree2D> Tree = FVoxelAABBTree2D::CreateFromBoxes(ChangedChunks);
// 	if (Tree->AnyIntersection(Region)) { ... }
//
// Tests are inclusive. An empty tree has no nodes, answers nothing, and keeps Bounds at
// FVoxelBox2D::InvertedInfinite.
class FVoxelAABBTree2D
{
public:
	struct FElement
	{
		FVoxelBox2D Bounds;
		int32 Payload = 0;
	};

	struct FNode
	{
		FVoxelBox2D ChildBounds0;
		FVoxelBox2D ChildBounds1;
		// Node indices, or for a leaf ChildIndex0 is the index in Leaves.
		int32 ChildIndex0 = -1;
		int32 ChildIndex1 = -1;
		bool bLeaf = false;
	};

	struct FLeaf
	{
		TArray<FElement> Elements;
	};

	// SplitSetting as in FVoxelAABBTree.
	explicit FVoxelAABBTree2D(int32 InMaxChildrenInLeaf = 12, int32 InSplitSetting = 1);

	void Build(TArray<FElement>&& Elements);

	[[nodiscard]] static TSharedRef<const FVoxelAABBTree2D> CreateFromBoxes(const TVoxelChunkedArray<FVoxelBox2D>& Boxes);
	// Each integer box as a double box with the same four numbers.
	[[nodiscard]] static TSharedRef<const FVoxelAABBTree2D> CreateFromIntBoxes(const TVoxelChunkedArray<FVoxelIntBox2D>& Boxes);

	[[nodiscard]] const FVoxelBox2D& GetBounds() const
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
	[[nodiscard]] bool IsEmpty() const
	{
		return Nodes.Num() == 0;
	}

	// As FVoxelAABBTree::ForEachIntersection: a Lambda returning false stops the walk.
	template <typename LambdaType>
	bool ForEachIntersection(const FVoxelBox2D& Query, LambdaType&& Lambda) const
	{
		return VoxelAABBTreeWalk::ForEachOverlappingLeaf(Nodes, Query, [&](const int32 LeafIndex)
		{
			for (const FElement& Element : Leaves[LeafIndex].Elements)
			{
				if (Element.Bounds.Intersects(Query) && !VoxelAABBTreeWalk::Visit(Lambda, Element.Payload))
				{
					return false;
				}
			}
			return true;
		});
	}

	[[nodiscard]] bool AnyIntersection(const FVoxelBox2D& Query) const
	{
		return !ForEachIntersection(Query, [](int32) { return false; });
	}

private:
	int32 MaxChildrenInLeaf;
	int32 SplitSetting;
	FVoxelBox2D Bounds = FVoxelBox2D::InvertedInfinite;
	TArray<FNode> Nodes;
	TArray<FLeaf> Leaves;
};
