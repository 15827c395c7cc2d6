/*
 * Builds a static 2D bounding volume tree by repeatedly splitting a set of boxes at the mean of
 * their centres, on the axis where those centres vary most. Build works through an explicit stack
 * instead of recursing: a work item owns its elements and names the node it will fill, either as a
 * leaf or as the parent of two new nodes. The factories number the boxes in input order, run Build
 * once and hand the tree back as const.
 */
#include "Trees/VoxelAABBTree2D.h"

FVoxelAABBTree2D::FVoxelAABBTree2D(const int32 InMaxChildrenInLeaf, const int32 InSplitSetting)
	: MaxChildrenInLeaf(FMath::Max(InMaxChildrenInLeaf, 1))
	, SplitSetting(InSplitSetting)
{
}

namespace
{
	// Work for one pending node. Bounds, mean and squared deviations grow with the elements, so
	// the split axis and position are known without a second pass.
	struct FItem
	{
		TArray<FVoxelAABBTree2D::FElement> Elements;
		FVoxelBox2D Bounds = FVoxelBox2D::InvertedInfinite;
		FVector2D Mean = FVector2D::ZeroVector;
		FVector2D SumSquares = FVector2D::ZeroVector;
		int32 NodeIndex = 0;
		int32 Counter = 0;

		// Running (Welford) statistics of the element centres.
		void Add(const FVoxelAABBTree2D::FElement& Element)
		{
			Elements.Add(Element);
			Bounds = Bounds.Union(Element.Bounds);
			const FVector2D Centre = (Element.Bounds.Min + Element.Bounds.Max) * 0.5;
			const FVector2D Delta = Centre - Mean;
			Mean += Delta / double(Elements.Num());
			// Needs the delta to the old mean and the distance to the new one, so it must follow
			// the mean update. Centres 1, 2 and 9 give mean 4 and sum 9 + 4 + 25 = 38.
			SumSquares += Delta * (Centre - Mean);
		}
	};
}

// Consumes InElements. Empty input leaves the tree without nodes; otherwise node 0 is the root.
void FVoxelAABBTree2D::Build(TArray<FElement>&& InElements)
{
	check(Nodes.Num() == 0);
	if (InElements.Num() == 0)
	{
		return;
	}

	// Item storage is recycled: a split item's arrays keep their allocation for later children.
	TArray<FItem> Items;
	TArray<int32> FreeItems;
	TArray<int32> Stack;

	// NodeIndex and Counter keep their old values in a recycled item, so they must be set before
	// the item goes on the stack.
	const auto AllocateItem = [&]
	{
		if (FreeItems.Num() > 0)
		{
			const int32 Index = FreeItems.Pop(EAllowShrinking::No);
			FItem& Item = Items[Index];
			Item.Elements.Reset();
			Item.Bounds = FVoxelBox2D::InvertedInfinite;
			Item.Mean = FVector2D::ZeroVector;
			Item.SumSquares = FVector2D::ZeroVector;
			return Index;
		}
		return Items.Emplace();
	};

	{
		const int32 RootIndex = AllocateItem();
		FItem& Root = Items[RootIndex];
		Root.Elements.Reserve(InElements.Num());
		for (const FElement& Element : InElements)
		{
			Root.Add(Element);
		}
		Root.NodeIndex = Nodes.Emplace();
		Root.Counter = 0;
		Bounds = Root.Bounds;
		Stack.Add(RootIndex);
	}
	InElements.Empty();

	while (Stack.Num() > 0)
	{
		const int32 ItemIndex = Stack.Pop(EAllowShrinking::No);

		// Looks the item up by index, since Items may have been reallocated after the pop. A leaf
		// node keeps its index into Leaves in ChildIndex0.
		const auto MakeLeaf = [&]
		{
			FItem& Item = Items[ItemIndex];
			const int32 LeafIndex = Leaves.Emplace();
			Leaves[LeafIndex].Elements = MoveTemp(Item.Elements);
			FNode& Node = Nodes[Item.NodeIndex];
			Node.bLeaf = true;
			Node.ChildIndex0 = LeafIndex;
			FreeItems.Add(ItemIndex);
		};

		{
			const FItem& Item = Items[ItemIndex];
			if (Item.Elements.Num() <= MaxChildrenInLeaf || Item.Counter >= SplitSetting)
			{
				MakeLeaf();
				continue;
			}
		}

		const int32 Child0Index = AllocateItem();
		const int32 Child1Index = AllocateItem();
		// Items may have moved while allocating.
		FItem& Item = Items[ItemIndex];
		FItem& Child0 = Items[Child0Index];
		FItem& Child1 = Items[Child1Index];

		const int32 Count = Item.Elements.Num();
		const FVector2D Variance = Count < 2 ? FVector2D::ZeroVector : Item.SumSquares / double(Count - 1);
		const int32 Axis = Variance.X >= Variance.Y ? 0 : 1;
		const double Split = Item.Mean[Axis];

		const int32 ChildReserve = int32(Count * 1.5);
		Child0.Elements.Reserve(ChildReserve);
		Child1.Elements.Reserve(ChildReserve);
		for (const FElement& Element : Item.Elements)
		{
			const double Centre = (Element.Bounds.Min[Axis] + Element.Bounds.Max[Axis]) * 0.5;
			(Centre <= Split ? Child0 : Child1).Add(Element);
		}

		// Centres that coincide on the chosen axis all land on one side, and splitting again would
		// change nothing. The node then becomes a leaf even if it holds more than
		// MaxChildrenInLeaf elements.
		if (Child0.Elements.Num() == 0 || Child1.Elements.Num() == 0)
		{
			FreeItems.Add(Child0Index);
			FreeItems.Add(Child1Index);
			MakeLeaf();
			continue;
		}

		Child0.NodeIndex = Nodes.Emplace();
		Child1.NodeIndex = Nodes.Emplace();
		Child0.Counter = -1;
		Child1.Counter = -1;

		// Taken only after both Emplace calls, which can reallocate Nodes.
		FNode& Node = Nodes[Item.NodeIndex];
		Node.ChildBounds0 = Child0.Bounds;
		Node.ChildBounds1 = Child1.Bounds;
		Node.ChildIndex0 = Child0.NodeIndex;
		Node.ChildIndex1 = Child1.NodeIndex;
		Node.bLeaf = false;

		FreeItems.Add(ItemIndex);
		Stack.Add(Child0Index);
		Stack.Add(Child1Index);
	}
}

TSharedRef<const FVoxelAABBTree2D> FVoxelAABBTree2D::CreateFromBoxes(const TVoxelChunkedArray<FVoxelBox2D>& Boxes)
{
	TArray<FElement> Elements;
	Elements.Reserve(Boxes.Num());
	for (const FVoxelBox2D& Box : Boxes)
	{
		// The count is read before the element is added, so it equals the index of the box in
		// Boxes.
		Elements.Add(FElement{Box, Elements.Num()});
	}
	const TSharedRef<FVoxelAABBTree2D> Tree = MakeShared<FVoxelAABBTree2D>(12, 1);
	Tree->Build(MoveTemp(Elements));
	return Tree;
}

TSharedRef<const FVoxelAABBTree2D> FVoxelAABBTree2D::CreateFromIntBoxes(const TVoxelChunkedArray<FVoxelIntBox2D>& Boxes)
{
	TArray<FElement> Elements;
	Elements.Reserve(Boxes.Num());
	for (const FVoxelIntBox2D& Box : Boxes)
	{
		Elements.Add(FElement{FVoxelBox2D(Box), Elements.Num()});
	}
	const TSharedRef<FVoxelAABBTree2D> Tree = MakeShared<FVoxelAABBTree2D>(12, 1);
	Tree->Build(MoveTemp(Elements));
	return Tree;
}
