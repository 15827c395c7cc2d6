/*
 * Exercises the 3D bounding-box tree and its 2D counterpart, comparing their structure and query
 * results with hand-worked cases and a brute-force scan. Trees are built through static factories,
 * where an element's payload is its position in the input array, or in one test by filling the
 * elements and calling Build. Hits arrive through a callback in whatever order the tree visits
 * them, so lists of several hits are sorted before they are compared. The 3D tree is queried with
 * float boxes, so double input is rounded first, whereas the 2D tree takes double boxes directly.
 */
#include "Trees/VoxelAABBTree.h"
#include "Trees/VoxelAABBTree2D.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
	// A fixed seed makes the engine produce the same numbers on each run. C++ leaves the order of
	// the calls inside one argument list open, so the coordinates may differ between compilers;
	// tests must compare against the returned boxes, not against noted values.
	TVoxelChunkedArray<FVoxelBox> RandomBoxes(const int32 Num, const uint32 Seed)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<double> Position(-1000, 1000);
		std::uniform_real_distribution<double> Size(0, 50);
		TVoxelChunkedArray<FVoxelBox> Boxes;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const FVector Min(Position(Random), Position(Random), Position(Random));
			Boxes.Add(FVoxelBox(Min, Min + FVector(Size(Random), Size(Random), Size(Random))));
		}
		return Boxes;
	}

	TArray<int32> Query(const FVoxelAABBTree& Tree, const FVoxelBox& Box)
	{
		TArray<int32> Result;
		Tree.ForEachIntersection(FVoxelFloatBox::FromDouble(Box), [&](const int32 Payload) { Result.Add(Payload); });
		Result.Sort();
		return Result;
	}
}

TEST(VoxelAABBTree, EmptyTreeHasNoNodes)
{
	const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::CreateFromBoxes({});
	EXPECT_TRUE(Tree->IsEmpty());
	// The two trees report empty bounds differently: the 3D one gives a default box, the 2D one an
	// inverted infinite box.
	EXPECT_EQ(Tree->GetBounds(), FVoxelFloatBox());
	EXPECT_FALSE(Tree->AnyIntersection(FVoxelFloatBox::FromDouble(FVoxelBox::Infinite)));

	const TSharedRef<const FVoxelAABBTree2D> Tree2D = FVoxelAABBTree2D::CreateFromBoxes({});
	EXPECT_TRUE(Tree2D->IsEmpty());
	EXPECT_EQ(Tree2D->GetBounds(), FVoxelBox2D::InvertedInfinite);
	EXPECT_FALSE(Tree2D->AnyIntersection(FVoxelBox2D::Infinite));
}

TEST(VoxelAABBTree, LeafShapes)
{
	const struct
	{
		const char* Rule;
		int32 Num;
		bool bSameCentre;
		bool bOneLeaf;
	} Cases[] = {
		{ "12 elements fit one leaf", 12, false, true },
		{ "1 element", 1, false, true },
		{ "13 elements split", 13, false, false },
		{ "equal centres cannot be partitioned, scalar path", 20, true, true },
		{ "equal centres cannot be partitioned, kernel path", 500, true, true },
	};
	for (const auto& Case : Cases)
	{
		TVoxelChunkedArray<FVoxelBox> Boxes;
		TVoxelChunkedArray<FVoxelBox2D> Boxes2D;
		for (int32 Index = 0; Index < Case.Num; Index++)
		{
			// With bSameCentre the boxes are nested: box 3 spans -4..4 in X and Y, so the extents
			// differ while the centres agree. Otherwise they form a row with distinct centres: box
			// 3 spans 29..31 in X.
			const double Offset = Case.bSameCentre ? 0 : Index * 10;
			const double HalfSize = Case.bSameCentre ? Index + 1 : 1;
			Boxes.Add(FVoxelBox(FVector(Offset - HalfSize, -HalfSize, 0), FVector(Offset + HalfSize, HalfSize, 1)));
			Boxes2D.Add(FVoxelBox2D(FVector2D(Offset - HalfSize, -HalfSize), FVector2D(Offset + HalfSize, HalfSize)));
		}
		const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::CreateFromBoxes(Boxes);
		const TSharedRef<const FVoxelAABBTree2D> Tree2D = FVoxelAABBTree2D::CreateFromBoxes(Boxes2D);
		EXPECT_EQ(Tree->GetNodes().Num() == 1, Case.bOneLeaf) << Case.Rule;
		EXPECT_EQ(Tree2D->GetNodes().Num() == 1, Case.bOneLeaf) << Case.Rule;
		// Node 0 is the root, so it is a leaf exactly when it is the only node.
		EXPECT_EQ(Tree->GetNodes()[0].bLeaf, Case.bOneLeaf) << Case.Rule;
		EXPECT_EQ(Tree->NumElements(), Case.Num);
	}
}

TEST(VoxelAABBTree, FaceTouchingQueryIsReported)
{
	TVoxelChunkedArray<FVoxelBox> Boxes;
	TVoxelChunkedArray<FVoxelIntBox2D> IntBoxes;
	for (int32 Index = 0; Index < 100; Index++)
	{
		Boxes.Add(FVoxelBox(FVector(Index * 2, 0, 0), FVector(Index * 2 + 1, 1, 1)));
		IntBoxes.Add(FVoxelIntBox2D(FIntPoint(Index * 2, 0), FIntPoint(Index * 2 + 1, 1)));
	}
	const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::CreateFromBoxes(Boxes);
	// Box 25 ends at X = 51 and box 26 starts at X = 52, so the query meets both by a face alone.
	// The next query lies in the gap between them at 51.5..51.6; it still touches in Y and Z, so X
	// alone rules it out.
	EXPECT_EQ(Query(*Tree, FVoxelBox(FVector(51, 0, 0), FVector(52, 1, 1))), TArray<int32>({ 25, 26 }));
	EXPECT_EQ(Query(*Tree, FVoxelBox(FVector(51.5, 0, 1), FVector(51.6, 1, 2))), TArray<int32>());

	// The integer boxes keep their exclusive Max as the closed end: {2..3} touches {3..4}.
	const TSharedRef<const FVoxelAABBTree2D> Tree2D = FVoxelAABBTree2D::CreateFromIntBoxes(IntBoxes);
	TArray<int32> Found;
	// Box 2 starts at X = 4, beyond the query's end at 3.5, which leaves payload 1.
	Tree2D->ForEachIntersection(FVoxelBox2D(FVector2D(3, 0), FVector2D(3.5, 0.5)), [&](const int32 Payload) { Found.Add(Payload); });
	EXPECT_EQ(Found, TArray<int32>({ 1 }));
}

TEST(VoxelAABBTree, QueriesMatchBruteForce)
{
	for (const int32 Num : { 10, 31, 32, 200, 5000 })
	{
		const TVoxelChunkedArray<FVoxelBox> Boxes = RandomBoxes(Num, 7 + Num);
		const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::CreateFromBoxes(Boxes);
		TVoxelChunkedArray<FVoxelBox2D> Boxes2D;
		for (const FVoxelBox& Box : Boxes)
		{
			Boxes2D.Add(FVoxelBox2D(FVector2D(Box.Min.X, Box.Min.Y), FVector2D(Box.Max.X, Box.Max.Y)));
		}
		const TSharedRef<const FVoxelAABBTree2D> Tree2D = FVoxelAABBTree2D::CreateFromBoxes(Boxes2D);

		// The seed is constant, so each tree size faces the same 50 regions.
		const TVoxelChunkedArray<FVoxelBox> Queries = RandomBoxes(50, 99);
		for (const FVoxelBox& Region : Queries)
		{
			TArray<int32> Expected;
			TArray<int32> Expected2D;
			// Index runs in step with the iteration and equals the payload the factory gave that
			// box.
			int32 Index = 0;
			for (const FVoxelBox& Box : Boxes)
			{
				if (Box.Intersects(Region))
				{
					Expected.Add(Index);
				}
				if (Boxes2D[Index].Intersects(FVoxelBox2D(FVector2D(Region.Min.X, Region.Min.Y), FVector2D(Region.Max.X, Region.Max.Y))))
				{
					Expected2D.Add(Index);
				}
				Index++;
			}
			// Outward rounding may only add boxes that lie within a float step.
			const TArray<int32> Found = Query(*Tree, Region);
			// The 3D result is checked in each direction separately: no expected box may be
			// missing, and extra ones must lie within 1e-3 of the region. Coordinates reach about
			// 1050, where neighbouring floats are about 1.2e-4 apart, so the margin exceeds the
			// rounding.
			for (const int32 Payload : Expected)
			{
				EXPECT_TRUE(Found.Contains(Payload)) << Num;
			}
			for (const int32 Payload : Found)
			{
				EXPECT_TRUE(Boxes[Payload].Intersects(Region.Extend(1e-3))) << Num;
			}

			TArray<int32> Found2D;
			Tree2D->ForEachIntersection(FVoxelBox2D(FVector2D(Region.Min.X, Region.Min.Y), FVector2D(Region.Max.X, Region.Max.Y)),
				[&](const int32 Payload) { Found2D.Add(Payload); });
			Found2D.Sort();
			// The 2D boxes and the region are passed in double precision, so here the result must
			// match exactly.
			EXPECT_EQ(Found2D, Expected2D) << Num;
		}

		// Every element lands in exactly one leaf, and the payloads follow the leaves.
		TArray<int32> Payloads = Tree->GetPayloads();
		// Sorted payloads that read 0, 1, 2 and so on contain no duplicate and no gap.
		Payloads.Sort();
		for (int32 Index = 0; Index < Num; Index++)
		{
			ASSERT_EQ(Payloads[Index], Index);
		}
		int32 Covered = 0;
		for (const FVoxelAABBTree::FLeaf& Leaf : Tree->GetLeaves())
		{
			Covered += Leaf.End - Leaf.Start;
		}
		EXPECT_EQ(Covered, Num);
	}
}

TEST(VoxelAABBTree, SplitSettingZeroKeepsOneLeaf)
{
	FVoxelAABBTree::FElements Elements;
	for (int32 Index = 0; Index < 100; Index++)
	{
		Elements.Add(FVoxelFloatBox(Index, 0, 0, Index + 1, 1, 1), Index);
	}
	// The second argument is the split setting under test. At 0 the 100 elements stay in the root,
	// although that is far more than the 12 given first.
	FVoxelAABBTree Tree(12, 0);
	Tree.Build(MoveTemp(Elements));
	EXPECT_EQ(Tree.GetNodes().Num(), 1);
	EXPECT_TRUE(Tree.GetNodes()[0].bLeaf);
}

TEST(VoxelAABBTree, DrawDebugLevelWrapsAtDepth)
{
	const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::CreateFromBoxes(RandomBoxes(400, 3));
	const int32 Depth = Tree->GetDepth();
	// With a depth of 1, levels -1 and 0 would wrap to the same level, and the expectations below
	// would contradict each other.
	ASSERT_GE(Depth, 2);
	const auto Draw = [&](const int32 Level)
	{
		TArray<FVoxelBox> Drawn;
		Tree->DrawDebugLevel([&](const FVoxelBox& Box) { Drawn.Add(Box); }, Level);
		return Drawn;
	};
	// The expected levels follow the C++ remainder by Depth, which keeps the sign: Depth and
	// -Depth give 0, while -1 stays -1 and matches no level.
	EXPECT_EQ(Draw(0).Num(), 2);
	EXPECT_EQ(Draw(Depth), Draw(0));
	EXPECT_EQ(Draw(-1).Num(), 0);
	EXPECT_EQ(Draw(-Depth), Draw(0));

	int32 NumElements = 0;
	Tree->DrawDebugElements([&](const FVoxelBox&) { NumElements++; });
	EXPECT_EQ(NumElements, 400);
}
