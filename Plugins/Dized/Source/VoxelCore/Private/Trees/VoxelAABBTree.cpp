/*
 * Builds a bounding-volume tree over boxes that each carry an integer payload. Elements sit in
 * parallel arrays, and Build reorders them in place, level by level, splitting each range at the
 * mean centre of its most spread-out axis until it is small enough or will not divide. A leaf is a
 * range of the reordered elements, whose bounds and payloads the tree keeps in that same order.
 * The factories fill the elements, build once and hand the tree out as const; the debug methods
 * then read it.
 */
#include "Trees/VoxelAABBTree.h"

#include "Kernels/VoxelAABBTreeKernels.h"
#include "Utilities/VoxelArrayUtilities.h"

// Spare entries past the last element: the kernels read whole vectors.
static constexpr int32 ElementPadding = 16;

void FVoxelAABBTree::FElements::Reserve(const int32 Number)
{
	for (TArray<float>* Array : {&MinX, &MinY, &MinZ, &MaxX, &MaxY, &MaxZ})
	{
		Array->Reserve(Number + ElementPadding);
	}
	Payload.Reserve(Number + ElementPadding);
}

// Added elements are left uninitialised, so each must be given a value with Set before Build.
// Reserving first keeps the spare capacity in place past the new end.
void FVoxelAABBTree::FElements::SetNum(const int32 Number)
{
	for (TArray<float>* Array : {&MinX, &MinY, &MinZ, &MaxX, &MaxY, &MaxZ})
	{
		Array->Reserve(Number + ElementPadding);
		Array->SetNumUninitialized(Number, EAllowShrinking::No);
	}
	Payload.Reserve(Number + ElementPadding);
	Payload.SetNumUninitialized(Number, EAllowShrinking::No);
}

void FVoxelAABBTree::FElements::Add(const FVoxelFloatBox& Bounds, const int32 InPayload)
{
	// Payload's capacity stands for all seven arrays, since they are reserved together. An empty
	// set asks for 16 elements plus 16 spare; at a capacity of 32 the 17th element would leave
	// only 15 spare, so room for 32 plus 16 is reserved.
	if (Payload.Max() < Payload.Num() + 1 + ElementPadding)
	{
		Reserve(FMath::Max(2 * Payload.Num(), 16));
	}
	Payload.Add(InPayload);
	MinX.Add(Bounds.Min.X);
	MinY.Add(Bounds.Min.Y);
	MinZ.Add(Bounds.Min.Z);
	MaxX.Add(Bounds.Max.X);
	MaxY.Add(Bounds.Max.Y);
	MaxZ.Add(Bounds.Max.Z);
}

void FVoxelAABBTree::FElements::Set(const int32 Index, const FVoxelFloatBox& Bounds, const int32 InPayload)
{
	Payload[Index] = InPayload;
	MinX[Index] = Bounds.Min.X;
	MinY[Index] = Bounds.Min.Y;
	MinZ[Index] = Bounds.Min.Z;
	MaxX[Index] = Bounds.Max.X;
	MaxY[Index] = Bounds.Max.Y;
	MaxZ[Index] = Bounds.Max.Z;
}

// A leaf limit below 1 is raised to 1, which also keeps Build's division by it valid.
FVoxelAABBTree::FVoxelAABBTree(const int32 InMaxChildrenInLeaf, const int32 InSplitSetting)
	: MaxChildrenInLeaf(FMath::Max(InMaxChildrenInLeaf, 1))
	, SplitSetting(InSplitSetting)
{
}

namespace
{
	struct FStats
	{
		FVoxelFloatBox Bounds;
		float Mean[3] = {};
		float Variance[3] = {};
	};

	struct FWorkItem
	{
		int32 Start = 0;
		int32 End = 0;
		int32 NodeIndex = 0;
		int32 Counter = 0;
		FStats Stats;
	};

	// Bounds of the elements in [Start, End), with the mean and sample variance of their centres
	// on each axis. The range must not be empty. A single element is handled apart, as dividing by
	// Num - 1 would divide by zero.
	FStats ComputeStats(const FVoxelAABBTree::FElements& Elements, const int32 Start, const int32 End)
	{
		const float* Min[3] = {Elements.MinX.GetData(), Elements.MinY.GetData(), Elements.MinZ.GetData()};
		const float* Max[3] = {Elements.MaxX.GetData(), Elements.MaxY.GetData(), Elements.MaxZ.GetData()};
		const int32 Num = End - Start;

		FStats Stats;
		float OutMin[3];
		float OutMax[3];
		if (Num == 1)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				OutMin[Axis] = Min[Axis][Start];
				OutMax[Axis] = Max[Axis][Start];
				Stats.Mean[Axis] = (Min[Axis][Start] + Max[Axis][Start]) * 0.5f;
				Stats.Variance[Axis] = 0.f;
			}
		}
		else if (Num <= 8)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				float Mean = 0.f;
				float SumSquares = 0.f;
				OutMin[Axis] = MAX_flt;
				OutMax[Axis] = -MAX_flt;
				for (int32 Index = Start; Index < End; Index++)
				{
					OutMin[Axis] = FMath::Min(OutMin[Axis], Min[Axis][Index]);
					OutMax[Axis] = FMath::Max(OutMax[Axis], Max[Axis][Index]);
					// Welford's running update: the mean moves by Delta over the count so far, and
					// the squares are summed without a second pass. Centres 1 and 3 give mean 2,
					// sum 2 and variance 2 / 1 = 2.
					const float Centre = (Min[Axis][Index] + Max[Axis][Index]) * 0.5f;
					const float Delta = Centre - Mean;
					Mean += Delta / float(Index - Start + 1);
					SumSquares += Delta * (Centre - Mean);
				}
				Stats.Mean[Axis] = Mean;
				Stats.Variance[Axis] = SumSquares / float(Num - 1);
			}
		}
		else
		{
			// The pointers are moved on to Start and a length is passed, whereas the split kernel
			// takes whole arrays with Start and End.
			VoxelAABBTree_ComputeVariance(
				Min[0] + Start, Min[1] + Start, Min[2] + Start, Max[0] + Start, Max[1] + Start, Max[2] + Start, Num,
				&OutMin[0], &OutMin[1], &OutMin[2], &OutMax[0], &OutMax[1], &OutMax[2],
				&Stats.Mean[0], &Stats.Mean[1], &Stats.Mean[2],
				&Stats.Variance[0], &Stats.Variance[1], &Stats.Variance[2]);
		}
		Stats.Bounds = FVoxelFloatBox(OutMin[0], OutMin[1], OutMin[2], OutMax[0], OutMax[1], OutMax[2]);
		return Stats;
	}

	// All seven arrays must move together, or a payload would end up with another element's box.
	void SwapElements(FVoxelAABBTree::FElements& Elements, const int32 A, const int32 B)
	{
		Swap(Elements.Payload[A], Elements.Payload[B]);
		Swap(Elements.MinX[A], Elements.MinX[B]);
		Swap(Elements.MinY[A], Elements.MinY[B]);
		Swap(Elements.MinZ[A], Elements.MinZ[B]);
		Swap(Elements.MaxX[A], Elements.MaxX[B]);
		Swap(Elements.MaxY[A], Elements.MaxY[B]);
		Swap(Elements.MaxZ[A], Elements.MaxZ[B]);
	}

	// Elements whose centre is at most Mean come first; returns the first of the rest.
	int32 Partition(FVoxelAABBTree::FElements& Elements, const int32 Axis, const float Mean, const int32 Start, const int32 End)
	{
		float* Min[3] = {Elements.MinX.GetData(), Elements.MinY.GetData(), Elements.MinZ.GetData()};
		float* Max[3] = {Elements.MaxX.GetData(), Elements.MaxY.GetData(), Elements.MaxZ.GetData()};

		if (End - Start > 31)
		{
			// The kernel splits along its first axis: rotate so that the split axis leads.
			const int32 A1 = (Axis + 1) % 3;
			const int32 A2 = (Axis + 2) % 3;
			// A split along axis 1 passes Y, Z, X, in the same order for minima and maxima.
			return VoxelAABBTree_Split_X(
				Elements.Payload.GetData(),
				Min[Axis], Min[A1], Min[A2], Max[Axis], Max[A1], Max[A2],
				Mean, Start, End, Elements.Payload.Max());
		}

		// Written without division, as the kernel does: centre <= mean  <=>  2 * mean >= min + max.
		const float DoubleMean = 2.f * Mean;
		const auto IsFirst = [&](const int32 Index)
		{
			return DoubleMean >= Min[Axis][Index] + Max[Axis][Index];
		};
		// Front stops at an element that belongs in the second part, Back at one that belongs in
		// the first, and the two are swapped. With centres 5, 1, 3 and mean 3, the 5 and the 3
		// change places, Front then passes the 1, and 2 is returned.
		int32 Front = Start;
		int32 Back = End - 1;
		while (true)
		{
			while (Front <= Back && IsFirst(Front))
			{
				Front++;
			}
			while (Back > Front && !IsFirst(Back))
			{
				Back--;
			}
			if (Front >= Back)
			{
				return Front;
			}
			SwapElements(Elements, Front, Back);
			Front++;
			Back--;
		}
	}

	// Picks the axis with the largest variance. A tie goes to the later axis: 5, 5, 1 gives axis
	// 1, and three equal values give axis 2.
	int32 ChooseAxis(const FStats& Stats)
	{
		const float* V = Stats.Variance;
		if (V[0] > V[1] && V[0] > V[2])
		{
			return 0;
		}
		if (V[1] > V[2])
		{
			return 1;
		}
		return 2;
	}
}

// Consumes the elements and fills a tree that has no nodes yet. No elements, or arrays of
// different lengths, leave it without nodes, which the debug methods accept.
void FVoxelAABBTree::Build(FElements&& Elements)
{
	check(Nodes.Num() == 0);
	const int32 Num = Elements.Num();
	if (Num == 0)
	{
		return;
	}
	if (!ensureMsgf(Elements.MinX.Num() == Num && Elements.MinY.Num() == Num && Elements.MinZ.Num() == Num
		&& Elements.MaxX.Num() == Num && Elements.MaxY.Num() == Num && Elements.MaxZ.Num() == Num,
		TEXT("FVoxelAABBTree::Build: element arrays of different lengths")))
	{
		return;
	}
	// The kernels read past the end.
	Elements.Reserve(Num);

	// Only a guess for reserving: 100 elements at 12 per leaf give 9, so room for 36 nodes and 18
	// leaves. Uneven splits may need more, and the arrays then grow.
	const int32 NumLeavesEstimate = FMath::DivideAndRoundUp(Num, MaxChildrenInLeaf);
	Nodes.Reserve(4 * NumLeavesEstimate);
	Leaves.Reserve(2 * NumLeavesEstimate);

	TArray<FWorkItem> Level;
	TArray<FWorkItem> NextLevel;
	{
		FWorkItem& Root = Level.Emplace_GetRef();
		Root.Start = 0;
		Root.End = Num;
		// The root is node 0, where GetDepth and DrawDebugLevel start.
		Root.NodeIndex = Nodes.Emplace();
		Root.Counter = 0;
		Root.Stats = ComputeStats(Elements, 0, Num);
		Bounds = Root.Stats.Bounds;
	}

	while (Level.Num() > 0)
	{
		for (const FWorkItem& Item : Level)
		{
			const auto MakeLeaf = [&]
			{
				FNode& Node = Nodes[Item.NodeIndex];
				Node.bLeaf = true;
				// In a leaf, ChildIndex0 is an index into Leaves, not Nodes.
				Node.ChildIndex0 = Leaves.Add(FLeaf{Item.Start, Item.End});
			};

			// The counter is 0 at the root and -1 below it, so with the SplitSetting of 1 that
			// Create passes, only the element count decides here.
			if (Item.End - Item.Start <= MaxChildrenInLeaf || Item.Counter >= SplitSetting)
			{
				MakeLeaf();
				continue;
			}

			const int32 Axis = ChooseAxis(Item.Stats);
			const int32 Middle = Partition(Elements, Axis, Item.Stats.Mean[Axis], Item.Start, Item.End);
			// When all centres coincide on the chosen axis, they can all pass the test and Middle
			// equals End. Splitting would then yield the same range again without end, so it
			// becomes a leaf even if it holds more than MaxChildrenInLeaf.
			if (Middle <= Item.Start || Middle >= Item.End)
			{
				MakeLeaf();
				continue;
			}

			const int32 ChildIndex0 = Nodes.Emplace();
			const int32 ChildIndex1 = Nodes.Emplace();

			FWorkItem Child0;
			Child0.Start = Item.Start;
			Child0.End = Middle;
			Child0.NodeIndex = ChildIndex0;
			Child0.Counter = -1;
			Child0.Stats = ComputeStats(Elements, Item.Start, Middle);

			FWorkItem Child1;
			Child1.Start = Middle;
			Child1.End = Item.End;
			Child1.NodeIndex = ChildIndex1;
			Child1.Counter = -1;
			Child1.Stats = ComputeStats(Elements, Middle, Item.End);

			// Looked up only now: the two Emplace calls above may have moved the array.
			FNode& Node = Nodes[Item.NodeIndex];
			Node.ChildBounds0 = Child0.Stats.Bounds;
			Node.ChildBounds1 = Child1.Stats.Bounds;
			Node.ChildIndex0 = ChildIndex0;
			Node.ChildIndex1 = ChildIndex1;
			Node.bLeaf = false;

			NextLevel.Add(Child0);
			NextLevel.Add(Child1);
		}
		// Swapping lets both arrays keep their allocations from level to level.
		Swap(Level, NextLevel);
		NextLevel.Reset();
	}

	// The order is final only after the last split. Copied now, the boxes match the leaf ranges
	// and Payloads index for index.
	FVoxelUtilities::ResizeUninitialized(ElementBounds, Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		ElementBounds[Index] = FVoxelFloatBox(
			Elements.MinX[Index], Elements.MinY[Index], Elements.MinZ[Index],
			Elements.MaxX[Index], Elements.MaxY[Index], Elements.MaxZ[Index]);
	}
	Payloads = MoveTemp(Elements.Payload);
}

// Leaves hold up to 12 elements, or more where a range could not be divided.
TSharedRef<const FVoxelAABBTree> FVoxelAABBTree::Create(FElements&& Elements)
{
	const TSharedRef<FVoxelAABBTree> Tree = MakeShared<FVoxelAABBTree>(12, 1);
	Tree->Build(MoveTemp(Elements));
	return Tree;
}

TSharedRef<const FVoxelAABBTree> FVoxelAABBTree::CreateFromBoxes(const TVoxelChunkedArray<FVoxelBox>& Boxes)
{
	FElements Elements;
	Elements.SetNum(Boxes.Num());
	int32 Index = 0;
	for (const FVoxelBox& Box : Boxes)
	{
		// The payload is the box's position in Boxes, so it still identifies the box after Build
		// has reordered the elements.
		Elements.Set(Index, FVoxelFloatBox::FromDouble(Box), Index);
		Index++;
	}
	return Create(MoveTemp(Elements));
}

TSharedRef<const FVoxelAABBTree> FVoxelAABBTree::CreateFromFloatBoxes(const TVoxelChunkedArray<FVoxelFloatBox>& Boxes)
{
	FElements Elements;
	Elements.SetNum(Boxes.Num());
	int32 Index = 0;
	for (const FVoxelFloatBox& Box : Boxes)
	{
		Elements.Set(Index, Box, Index);
		Index++;
	}
	return Create(MoveTemp(Elements));
}

// Counts the steps from the root to the deepest leaf. An empty tree or a lone leaf gives 1 rather
// than 0, so that DrawDebugLevel can take a remainder by it.
int32 FVoxelAABBTree::GetDepth() const
{
	int32 MaxDepth = 0;
	if (Nodes.Num() > 0)
	{
		TArray<TPair<int32, int32>, TInlineAllocator<64>> Stack;
		Stack.Add({0, 0});
		while (Stack.Num() > 0)
		{
			const TPair<int32, int32> Entry = Stack.Pop(EAllowShrinking::No);
			MaxDepth = FMath::Max(MaxDepth, Entry.Value);
			const FNode& Node = Nodes[Entry.Key];
			if (!Node.bLeaf)
			{
				Stack.Add({Node.ChildIndex0, Entry.Value + 1});
				Stack.Add({Node.ChildIndex1, Entry.Value + 1});
			}
		}
	}
	return FMath::Max(MaxDepth, 1);
}

// Draws both child boxes of each inner node at the chosen depth. Level wraps round: in a tree of
// depth 3, level 4 draws the same as level 1. A negative remainder draws nothing, and neither does
// a tree whose root is a leaf.
void FVoxelAABBTree::DrawDebugLevel(const TFunctionRef<void(const FVoxelBox& Box)> DrawBox, const int32 Level) const
{
	if (Nodes.Num() == 0)
	{
		return;
	}
	const int32 TargetDepth = Level % GetDepth();
	if (TargetDepth < 0)
	{
		return;
	}
	TArray<TPair<int32, int32>, TInlineAllocator<64>> Stack;
	Stack.Add({0, 0});
	while (Stack.Num() > 0)
	{
		const TPair<int32, int32> Entry = Stack.Pop(EAllowShrinking::No);
		const FNode& Node = Nodes[Entry.Key];
		// A branch that ends at or above the target depth has no child boxes to show there.
		if (Node.bLeaf)
		{
			continue;
		}
		if (Entry.Value == TargetDepth)
		{
			DrawBox(Node.ChildBounds0.ToDouble());
			DrawBox(Node.ChildBounds1.ToDouble());
			continue;
		}
		Stack.Add({Node.ChildIndex0, Entry.Value + 1});
		Stack.Add({Node.ChildIndex1, Entry.Value + 1});
	}
}

// The leaf ranges cover each element exactly once, so no box is drawn twice, and boxes come out
// grouped by leaf.
void FVoxelAABBTree::DrawDebugElements(const TFunctionRef<void(const FVoxelBox& Box)> DrawBox) const
{
	for (const FLeaf& Leaf : Leaves)
	{
		for (int32 Index = Leaf.Start; Index < Leaf.End; Index++)
		{
			DrawBox(ElementBounds[Index].ToDouble());
		}
	}
}
