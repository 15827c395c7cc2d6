// Clip and Split of the four layer-query kinds: every point lands in exactly one part, sparse
// parts keep their output slots, and an infinite box leaves a query as it is.

#include "Query/QueryTestFixture.h"

#include <thread>

namespace
{
	using VoxelLayerQuerySplitTest = FQueryTest;

	// Each case splits one 10 x 10 x 10 grid and tallies the points of the inside and outside
	// parts in a shared hit array. The tally must be exactly one everywhere, so a gap shows as 0
	// and an overlap as 2. The number inside is checked apart from this, because a split that put
	// every point outside would also give a clean tally.
	TEST_F(VoxelLayerQuerySplitTest, BulkSplitsCoverEveryPointOnce)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Output;
		Output.SetNumZeroed(10 * 10 * 10);
		const FVoxelVolumeBulkQuery Bulk(Query, Output, FVector(-50, -50, -50), FIntVector(10), 10.f);

		const struct
		{
			// A box given in world space, with the number of grid points it holds, faces included.
			// For [-20.5, 19.5] these are -20, -10, 0 and 10 on each axis, so 64. For [-1000, -45]
			// only the corner point at -50 remains.
			FVoxelBox Box;
			int32 NumInside;
		} Cases[] = {
			// Points at -50, -40, ..., 40: [-20, 20] holds -20, -10, 0, 10, 20 on each axis.
			{FVoxelBox(FVector(-20), FVector(20)), 5 * 5 * 5},
			{FVoxelBox(FVector(-20.5), FVector(19.5)), 4 * 4 * 4},
			{FVoxelBox(FVector(-1000), FVector(-45)), 1},
			{FVoxelBox(FVector(100), FVector(200)), 0},
			{FVoxelBox(FVector(-1000), FVector(1000)), 1000},
		};
		for (const auto& Case : Cases)
		{
			// Declared inside the loop because Split leaves the optional alone when the box holds
			// no point. Shared between cases, it would still hold the single point of the third
			// case when the fourth, whose box misses the grid, is checked.
			TOptional<FVoxelVolumeBulkQuery> Inside;
			TVoxelQueryParts<FVoxelVolumeBulkQuery> Outside;
			Bulk.Split(Case.Box, Inside, Outside);
			TArray<int32> Hits;
			Hits.SetNumZeroed(1000);
			const auto Count = [&](const FVoxelVolumeBulkQuery& Part)
			{
				for (int32 Z = Part.Indices.Min.Z; Z < Part.Indices.Max.Z; Z++)
				for (int32 Y = Part.Indices.Min.Y; Y < Part.Indices.Max.Y; Y++)
				for (int32 X = Part.Indices.Min.X; X < Part.Indices.Max.X; X++)
				{
					// Parts keep the indices and strides of the whole grid, so the same formula
					// gives the slot in the full output for any part. A part that restarted its
					// indices at zero would hit the slots near the start more than once and fail
					// below.
					Hits[X + Y * Part.StrideY + Z * Part.StrideZ]++;
				}
			};
			int32 NumInside = 0;
			// No inside part is a valid outcome, and NumInside then stays 0, as the box at 100 to
			// 200 expects.
			if (Inside)
			{
				Count(*Inside);
				NumInside = int32(Inside->Indices.Count());
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					EXPECT_GE(Bulk.Start[Axis] + Inside->Indices.Min[Axis] * Bulk.Step, Case.Box.Min[Axis]);
					// Indices.Max is exclusive, so the last point held is at Max - 1. For the
					// [-20, 20] case the range is 3 to 8 and the last point is -50 + 7 * 10 = 20,
					// right on the face.
					EXPECT_LE(Bulk.Start[Axis] + (Inside->Indices.Max[Axis] - 1) * Bulk.Step, Case.Box.Max[Axis]);
				}
			}
			for (const FVoxelVolumeBulkQuery& Part : Outside)
			{
				Count(Part);
			}
			// The pointer difference prints the index of the failing case. It works only because
			// the loop takes Case by reference; a copy would not lie in the Cases array.
			EXPECT_EQ(NumInside, Case.NumInside) << &Case - Cases;
			for (const int32 Hit : Hits)
			{
				// ASSERT rather than EXPECT, so a broken split stops at the first bad point and
				// does not print up to a thousand failures.
				ASSERT_EQ(Hit, 1) << &Case - Cases;
			}
			// Clip has to agree with Split on when there is an inside part: set if the box holds
			// at least one point, unset otherwise.
			EXPECT_EQ(Bulk.Clip(Case.Box).IsSet(), Case.NumInside > 0);
		}

		// An infinite box: the query unchanged, nothing outside.
		TOptional<FVoxelVolumeBulkQuery> Inside;
		TVoxelQueryParts<FVoxelVolumeBulkQuery> Outside;
		Bulk.Split(FVoxelBox::Infinite, Inside, Outside);
		ASSERT_TRUE(Inside);
		EXPECT_EQ(Inside->Indices, Bulk.Indices);
		EXPECT_EQ(Outside.Num(), 0);
	}

	// Grid points lie at whole numbers, 8 along X and 4 along Y. X from 2 to 4.5 holds 2, 3 and 4,
	// giving the range 2 to 5. Y from 1 to 10 runs past the grid and stops at its end, giving 1 to
	// 4.
	TEST_F(VoxelLayerQuerySplitTest, HeightBulkClipNarrowsIndicesOnly)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Heights;
		Heights.SetNumZeroed(8 * 4);
		const FVoxelHeightBulkQuery Bulk(Query, Heights, FVector2d(0, 0), FIntPoint(8, 4), 1.f);
		const TOptional<FVoxelHeightBulkQuery> Clipped = Bulk.Clip(FVoxelBox2D(FVector2d(2, 1), FVector2d(4.5, 10)));
		ASSERT_TRUE(Clipped);
		EXPECT_EQ(Clipped->Indices, FVoxelIntBox2D(FIntPoint(2, 1), FIntPoint(5, 4)));
		// The stride stays that of the full 8-wide grid although the part is 3 wide. Point (2, 1)
		// is still written to slot 2 + 1 * 8 = 10 of the caller's buffer, which is why the data
		// pointer must not move either.
		EXPECT_EQ(Clipped->Stride, 8);
		EXPECT_EQ(Clipped->Heights.GetData(), Heights.GetData());

		TOptional<FVoxelHeightBulkQuery> Inside;
		TVoxelQueryParts<FVoxelHeightBulkQuery> Outside;
		Bulk.Split(FVoxelBox2D(FVector2d(2, 1), FVector2d(4.5, 10)), Inside, Outside);
		const auto Area = [](const FVoxelIntBox2D& Box)
		{
			return (Box.Max.X - Box.Min.X) * (Box.Max.Y - Box.Min.Y);
		};
		// The inside part has 3 * 3 = 9 points. Around it lie 2 * 4 on the left, 3 * 4 on the
		// right and 3 * 1 below, with nothing above because the box runs past the top. Together
		// that is 9 + 23 = 32.
		int32 Total = Area(Inside->Indices);
		for (const FVoxelHeightBulkQuery& Part : Outside)
		{
			Total += Area(Part.Indices);
		}
		EXPECT_EQ(Total, 32);
		EXPECT_EQ(Bulk.Clip(FVoxelBox2D::Infinite)->Indices, Bulk.Indices);
	}

	// A sparse part holds only some of the positions, so it must remember which output each one
	// belongs to. The test follows those slots through a split, through a clip of a part, and
	// through the cases where no slot list is needed.
	TEST_F(VoxelLayerQuerySplitTest, SparsePartsRecordTheirOutputSlots)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Distances;
		Distances.Init(0.f, 5);
		const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Distances, {}, nullptr,
			Positions3D({{0, 0, 0}, {50, 0, 0}, {5, 5, 5}, {-50, 0, 0}, {9, 0, 0}}), false, {});
		EXPECT_EQ(Sparse.Num, 5);
		EXPECT_EQ(Sparse.Bounds, FVoxelBox(FVector(-50, 0, 0), FVector(50, 5, 5)));

		const FVoxelBox Box(FVector(-10), FVector(10));
		TOptional<FVoxelVolumeSparseQuery> Inside;
		TVoxelQueryParts<FVoxelVolumeSparseQuery> Outside;
		Sparse.Split(Box, Inside, Outside);
		ASSERT_TRUE(Inside);
		ASSERT_EQ(Outside.Num(), 1);
		// Points 0, 2 and 4 lie within 10 of the origin on every axis; 1 and 3 are at X 50 and
		// -50. The parts keep the order of the original points.
		const TArray<int32> ExpectedInside = {0, 2, 4};
		ASSERT_EQ(Inside->Num, 3);
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_EQ(Inside->GetOutputIndex(Index), ExpectedInside[Index]);
		}
		// Part bounds are box arithmetic: the query's bounds cut by the box, and for the outside part
		// what of the bounds lies outside it.
		EXPECT_EQ(Inside->Bounds, FVoxelBox(FVector(-10, 0, 0), FVector(10, 5, 5)));
		// The two outside points both have Y and Z of 0, so bounds fitted to them would be flat.
		// The expected 0 to 5 on Y and Z comes from the slabs at X -50 to -10 and 10 to 50, whose
		// union spans the original bounds again. Part bounds may therefore be wider than the
		// points they hold.
		EXPECT_EQ(Outside[0].Bounds, FVoxelBox(FVector(-50, 0, 0), FVector(50, 5, 5)));
		ASSERT_EQ(Outside[0].Num, 2);
		EXPECT_EQ(Outside[0].GetOutputIndex(0), 1);
		EXPECT_EQ(Outside[0].GetOutputIndex(1), 3);

		// A part of a part maps to the slots of the original outputs.
		const TOptional<FVoxelVolumeSparseQuery> Nested = Inside->Clip(FVoxelBox(FVector(4), FVector(10)));
		ASSERT_TRUE(Nested);
		ASSERT_EQ(Nested->Num, 1);
		// Point (5, 5, 5) is at position 1 of the Inside part but in slot 2 of the original
		// outputs. Returning 1 here would mean the slots of the parent part were not carried
		// through.
		EXPECT_EQ(Nested->GetOutputIndex(0), 2);
		EXPECT_DOUBLE_EQ(Nested->Positions.X[0], 5);

		// Everything inside: the same query, no index buffer.
		const TOptional<FVoxelVolumeSparseQuery> All = Sparse.Clip(FVoxelBox(FVector(-100), FVector(100)));
		ASSERT_TRUE(All);
		// With every point kept, positions and outputs still line up one to one, so a slot list
		// would add nothing.
		EXPECT_FALSE(All->Indices.IsSet());
		EXPECT_FALSE(Sparse.Clip(FVoxelBox(FVector(1000), FVector(1001))).IsSet());
		EXPECT_FALSE(Sparse.Clip(FVoxelBox::Infinite)->Indices.IsSet());
	}

	// The points at (0, 0) and (0, 20) fit the box, while (20, 0) fails on X. The survivors
	// therefore have slots 0 and 2 with a hole between them, which a part that simply renumbered
	// its points would get wrong.
	TEST_F(VoxelLayerQuerySplitTest, HeightSparseClipUsesXYOnly)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Heights;
		Heights.Init(0.f, 3);
		const FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, {}, nullptr, Positions2D({{0, 0}, {20, 0}, {0, 20}}), false, {});
		const TOptional<FVoxelHeightSparseQuery> Clipped = Sparse.Clip(FVoxelBox2D(FVector2d(-1, -1), FVector2d(1, 30)));
		ASSERT_TRUE(Clipped);
		ASSERT_EQ(Clipped->Num, 2);
		EXPECT_EQ(Clipped->GetOutputIndex(0), 0);
		EXPECT_EQ(Clipped->GetOutputIndex(1), 2);
		// The part still starts at the caller's first output although it has two points; slot 2
		// would point past the right element if the view had been moved or packed.
		EXPECT_EQ(Clipped->Heights.GetData(), Heights.GetData());
	}

	// A point lying exactly on a box face counts as inside. The box from 1 to 2 holds points 1 and
	// 2, hence the exclusive maximum of 3, while 1.5 to 1.9 falls between two points and gives no
	// part at all.
	TEST_F(VoxelLayerQuerySplitTest, BulkClipFacesAreInclusive)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Heights;
		Heights.SetNumZeroed(16);
		const FVoxelHeightBulkQuery Bulk(Query, Heights, FVector2d(0, 0), FIntPoint(4, 4), 1.f);

		const TOptional<FVoxelHeightBulkQuery> Clipped = Bulk.Clip(FVoxelBox2D(FVector2d(1, 1), FVector2d(2, 2)));
		ASSERT_TRUE(Clipped);
		EXPECT_EQ(Clipped->Indices, FVoxelIntBox2D(FIntPoint(1, 1), FIntPoint(3, 3)));
		EXPECT_FALSE(Bulk.Clip(FVoxelBox2D(FVector2d(1.5, 1.5), FVector2d(1.9, 1.9))).IsSet());

		// A mirrored grid: index i at -i.
		const FVoxelHeightBulkQuery Mirrored(Query, Heights, FVector2d(0, 0), FIntPoint(4, 4), -1.f);
		// With a negative step the upper face of the box gives the lowest index, so the two ends
		// have to swap. X from -2 to -1 holds indices 1 and 2, and Y from -3 to 0 holds indices 0
		// to 3. Without the swap the range would come out empty.
		const TOptional<FVoxelHeightBulkQuery> MirroredClip = Mirrored.Clip(FVoxelBox2D(FVector2d(-2, -3), FVector2d(-1, 0)));
		ASSERT_TRUE(MirroredClip);
		EXPECT_EQ(MirroredClip->Indices, FVoxelIntBox2D(FIntPoint(1, 0), FIntPoint(3, 4)));

		// The infinite box: no index arithmetic, the query as it is.
		const FVoxelBox2D Infinite(FVector2d(-1e30), FVector2d(1e30));
		EXPECT_EQ(Bulk.Clip(Infinite)->Indices, Bulk.Indices);
		TOptional<FVoxelHeightBulkQuery> Inside;
		TVoxelQueryParts<FVoxelHeightBulkQuery> Outside;
		Bulk.Split(Infinite, Inside, Outside);
		ASSERT_TRUE(Inside);
		EXPECT_EQ(Inside->Indices, Bulk.Indices);
		EXPECT_EQ(Outside.Num(), 0);
	}

	// The order of the outside parts is part of what is tested, so changing how Split cuts the
	// grid breaks this test even if every point is still covered.
	TEST_F(VoxelLayerQuerySplitTest, BulkSplitPartsComeInAFixedOrder)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Output;
		Output.SetNumZeroed(8 * 8 * 8);

		const FVoxelHeightBulkQuery Height(Query, Output, FVector2d(0, 0), FIntPoint(8, 8), 1.f);
		TOptional<FVoxelHeightBulkQuery> HeightInside;
		TVoxelQueryParts<FVoxelHeightBulkQuery> HeightOutside;
		Height.Split(FVoxelBox2D(FVector2d(2, 3), FVector2d(4, 5)), HeightInside, HeightOutside);
		ASSERT_TRUE(HeightInside);
		EXPECT_EQ(HeightInside->Indices, FVoxelIntBox2D(FIntPoint(2, 3), FIntPoint(5, 6)));
		// Left and right take the full height, so bottom and top are limited to X 2 to 5;
		// otherwise the corners would belong to two parts. The areas are 16, 24, 9 and 6, which
		// with the 9 points inside make 64.
		const FVoxelIntBox2D HeightParts[] = {
			// Left, right, then within X bottom and top.
			FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(2, 8)),
			FVoxelIntBox2D(FIntPoint(5, 0), FIntPoint(8, 8)),
			FVoxelIntBox2D(FIntPoint(2, 0), FIntPoint(5, 3)),
			FVoxelIntBox2D(FIntPoint(2, 6), FIntPoint(5, 8)),
		};
		ASSERT_EQ(HeightOutside.Num(), 4);
		for (int32 Index = 0; Index < 4; Index++)
		{
			EXPECT_EQ(HeightOutside[Index].Indices, HeightParts[Index]) << Index;
			EXPECT_EQ(HeightOutside[Index].Heights.GetData(), Output.GetData());
		}

		const FVoxelVolumeBulkQuery Volume(Query, Output, FVector(0), FIntVector(8), 1.f);
		TOptional<FVoxelVolumeBulkQuery> VolumeInside;
		TVoxelQueryParts<FVoxelVolumeBulkQuery> VolumeOutside;
		Volume.Split(FVoxelBox(FVector(2, 3, 4), FVector(4, 5, 6)), VolumeInside, VolumeOutside);
		ASSERT_TRUE(VolumeInside);
		EXPECT_EQ(VolumeInside->Indices, FVoxelIntBox(FIntVector(2, 3, 4), FIntVector(5, 6, 7)));
		// Z is cut first over the whole XY plane, then X within the remaining Z range, then Y
		// within both. Each cut works on what the previous ones left, so no edge or corner is held
		// twice: 256 + 64 + 48 + 72 + 27 + 18 points, plus the 27 inside, make 512.
		const FVoxelIntBox VolumeParts[] = {
			FVoxelIntBox(FIntVector(0, 0, 0), FIntVector(8, 8, 4)),
			FVoxelIntBox(FIntVector(0, 0, 7), FIntVector(8, 8, 8)),
			FVoxelIntBox(FIntVector(0, 0, 4), FIntVector(2, 8, 7)),
			FVoxelIntBox(FIntVector(5, 0, 4), FIntVector(8, 8, 7)),
			FVoxelIntBox(FIntVector(2, 0, 4), FIntVector(5, 3, 7)),
			FVoxelIntBox(FIntVector(2, 6, 4), FIntVector(5, 8, 7)),
		};
		ASSERT_EQ(VolumeOutside.Num(), 6);
		for (int32 Index = 0; Index < 6; Index++)
		{
			EXPECT_EQ(VolumeOutside[Index].Indices, VolumeParts[Index]) << Index;
		}

		// A box between grid points holds nothing: the inside part is left as the caller had it,
		// and the parts around the empty range still hold every point.
		TOptional<FVoxelVolumeBulkQuery> Kept = VolumeInside;
		TVoxelQueryParts<FVoxelVolumeBulkQuery> All;
		// No whole number lies between 2.2 and 2.8. Kept goes in already set, so a caller that
		// reuses an optional cannot take a set value as a sign that this split found something.
		Volume.Split(FVoxelBox(FVector(2.2), FVector(2.8)), Kept, All);
		ASSERT_TRUE(Kept);
		EXPECT_EQ(Kept->Indices, VolumeInside->Indices);
		// Kept is left out of the sum because it still holds the part of the earlier split; the
		// outside parts alone must reach 8 * 8 * 8.
		uint64 Count = 0;
		for (const FVoxelVolumeBulkQuery& Part : All)
		{
			Count += Part.Indices.Count();
		}
		EXPECT_EQ(Count, 512u);

		// A box away from the grid: the query goes outside whole.
		All.Reset();
		Volume.Split(FVoxelBox(FVector(100), FVector(200)), Kept, All);
		EXPECT_EQ(Kept->Indices, VolumeInside->Indices);
		ASSERT_EQ(All.Num(), 1);
		EXPECT_EQ(All[0].Indices, Volume.Indices);
	}

	TEST_F(VoxelLayerQuerySplitTest, BoxesFarOutsideTheGridDoNotOverflow)
	{
		// The bounds of a sphere of radius 1e12: their indices are far beyond int32.
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Output;
		Output.SetNumZeroed(4 * 4 * 4);
		const FVoxelVolumeBulkQuery Bulk(Query, Output, FVector(0), FIntVector(4), 0.5f);
		// With a step of 0.5 the points are 0, 0.5, 1 and 1.5, and a face at 1e12 has index 2e12,
		// far over the int32 limit of about 2.1e9. The last case goes further: 1e19 gives index
		// 2e19, over the int64 limit too. Indices must be limited to the grid before they are
		// converted to integers.
		const struct
		{
			FVoxelBox Box;
			bool bInside;
		} Cases[] = {
			{FVoxelBox(FVector(-1e12), FVector(1e12)), true},
			{FVoxelBox(FVector(1e12), FVector(3e12)), false},
			{FVoxelBox(FVector(-3e12), FVector(-1e12)), false},
			{FVoxelBox(FVector(-1e12, -1e12, 1.5), FVector(1e12, 1e12, 1e19)), true},
		};
		for (const auto& Case : Cases)
		{
			const TOptional<FVoxelVolumeBulkQuery> Clipped = Bulk.Clip(Case.Box);
			ASSERT_EQ(Clipped.IsSet(), Case.bInside) << &Case - Cases;
			TOptional<FVoxelVolumeBulkQuery> Inside;
			TVoxelQueryParts<FVoxelVolumeBulkQuery> Outside;
			Bulk.Split(Case.Box, Inside, Outside);
			int64 Count = Inside ? Inside->Indices.Count() : 0;
			for (const FVoxelVolumeBulkQuery& Part : Outside)
			{
				// A wrapped index could give a range outside the grid whose size still happens to
				// fit the total. Requiring each part to equal its own intersection with the grid
				// rules that out.
				EXPECT_EQ(Part.Indices.IntersectWith(Bulk.Indices), Part.Indices) << &Case - Cases;
				Count += Part.Indices.Count();
			}
			// All 64 points must be accounted for whether the box holds the whole grid, none of
			// it, or the 16 points of the top Z layer.
			EXPECT_EQ(Count, 64) << &Case - Cases;
		}
		EXPECT_EQ(Bulk.Clip(Cases[0].Box)->Indices, Bulk.Indices);
		// Z from 1.5: indices 3 and up.
		EXPECT_EQ(Bulk.Clip(Cases[3].Box)->Indices, FVoxelIntBox(FIntVector(0, 0, 3), FIntVector(4, 4, 4)));
	}

	// Split can settle a sparse query from its bounds when the box misses or contains them, and
	// needs the single points only in between. The steps below visit those outcomes on the corners
	// of a 10 by 10 square, reusing Inside and Outside, so their order matters.
	TEST_F(VoxelLayerQuerySplitTest, SparseCutsByBoundsThenByPoints)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Heights;
		Heights.Init(0.f, 4);
		const FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, {}, nullptr,
			Positions2D({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), false, {});

		// Touching a face of the bounds overlaps, and the points on that face are inside.
		const TOptional<FVoxelHeightSparseQuery> Face = Sparse.Clip(FVoxelBox2D(FVector2d(10, -5), FVector2d(20, 5)));
		ASSERT_TRUE(Face);
		ASSERT_EQ(Face->Num, 1);
		EXPECT_EQ(Face->GetOutputIndex(0), 1);
		// The overlap has no width on X, since the box begins where the bounds end. Bounds of zero
		// size are valid and must not be treated as empty.
		EXPECT_EQ(Face->Bounds, FVoxelBox2D(FVector2d(10, 0), FVector2d(10, 5)));

		// A box overlapping the bounds but holding no point: the query itself goes outside.
		TOptional<FVoxelHeightSparseQuery> Inside;
		TVoxelQueryParts<FVoxelHeightSparseQuery> Outside;
		Sparse.Split(FVoxelBox2D(FVector2d(4, 4), FVector2d(6, 6)), Inside, Outside);
		EXPECT_FALSE(Inside);
		ASSERT_EQ(Outside.Num(), 1);
		EXPECT_FALSE(Outside[0].Indices.IsSet());
		// The same position memory shows that the query was passed on as it was and not rebuilt as
		// a part listing every slot.
		EXPECT_EQ(Outside[0].Positions.X.GetRawData(), Sparse.Positions.X.GetRawData());
		EXPECT_EQ(Outside[0].Bounds, Sparse.Bounds);

		// Bounds inside the box: a copy replaces what the caller held, nothing goes outside.
		Outside.Reset();
		Sparse.Split(FVoxelBox2D(FVector2d(0, 0), FVector2d(10, 10)), Inside, Outside);
		ASSERT_TRUE(Inside);
		EXPECT_EQ(Inside->Num, 4);
		EXPECT_FALSE(Inside->Indices.IsSet());
		EXPECT_EQ(Outside.Num(), 0);

		// Both sides: the outside part's bounds are the slabs of the bounds left of the box.
		Sparse.Split(FVoxelBox2D(FVector2d(-1, -1), FVector2d(5, 20)), Inside, Outside);
		ASSERT_TRUE(Inside);
		ASSERT_EQ(Inside->Num, 2);
		EXPECT_EQ(Inside->GetOutputIndex(1), 3);
		EXPECT_EQ(Inside->Bounds, FVoxelBox2D(FVector2d(0, 0), FVector2d(5, 10)));
		ASSERT_EQ(Outside.Num(), 1);
		ASSERT_EQ(Outside[0].Num, 2);
		EXPECT_EQ(Outside[0].GetOutputIndex(0), 1);
		EXPECT_EQ(Outside[0].GetOutputIndex(1), 2);
		// The outside bounds begin at X 5, the face of the box, although both points lie at X 10.
		// Nothing is left over on Y, because the box covers 0 to 10 there.
		EXPECT_EQ(Outside[0].Bounds, FVoxelBox2D(FVector2d(5, 0), FVector2d(10, 10)));

		// A NaN point is never inside and takes no part in the bounds.
		TArray<float> Three;
		Three.Init(0.f, 3);
		const FVoxelHeightSparseQuery WithNaN = FVoxelHeightSparseQuery::Create(Query, Three, {}, nullptr,
			Positions2D({{0, 0}, {NAN, 1}, {4, 4}}), false, {});
		EXPECT_EQ(WithNaN.Bounds, FVoxelBox2D(FVector2d(0, 0), FVector2d(4, 4)));
		TOptional<FVoxelHeightSparseQuery> NaNInside;
		TVoxelQueryParts<FVoxelHeightSparseQuery> NaNOutside;
		// Comparisons with NaN are false, so point 1 fails the inside test and goes outside along
		// with (4, 4), which is beyond the box on Y. It has to land in some part, or its output
		// slot would never be visited.
		WithNaN.Split(FVoxelBox2D(FVector2d(-1, -1), FVector2d(5, 2)), NaNInside, NaNOutside);
		ASSERT_TRUE(NaNInside);
		ASSERT_EQ(NaNInside->Num, 1);
		EXPECT_EQ(NaNInside->GetOutputIndex(0), 0);
		ASSERT_EQ(NaNOutside.Num(), 1);
		ASSERT_EQ(NaNOutside[0].Num, 2);
		EXPECT_EQ(NaNOutside[0].GetOutputIndex(0), 1);
	}

	// The previous stamps are applied to a clipped part, not to the full query, to show that their
	// values reach the caller's own array at the right slots and leave the others alone.
	TEST_F(VoxelLayerQuerySplitTest, PreviousStampsFillTheCallersOutputs)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Distances;
		Distances.Init(0.f, 8);
		FVoxelPreviousStamps PreviousStamps;
		int32 NumCalls = 0;
		PreviousStamps.VolumeBulk = [&](const FVoxelVolumeBulkQuery& Previous)
		{
			NumCalls++;
			// The callback must receive a query without previous stamps or a height provider,
			// although both are set below on the query the part is cut from. Keeping the stamps
			// would let a callback that applies them again lead back into itself.
			EXPECT_EQ(Previous.PreviousStamps, nullptr);
			EXPECT_EQ(Previous.HeightProvider.Function, nullptr);
			for (int32 Z = Previous.Indices.Min.Z; Z < Previous.Indices.Max.Z; Z++)
			for (int32 Y = Previous.Indices.Min.Y; Y < Previous.Indices.Max.Y; Y++)
			for (int32 X = Previous.Indices.Min.X; X < Previous.Indices.Max.X; X++)
			{
				Previous.Distances[X + Y * Previous.StrideY + Z * Previous.StrideZ] = 7.f;
			}
		};
		FVoxelVolumeBulkQuery Bulk(Query, Distances, FVector(0), FIntVector(2), 1.f);
		Bulk.PreviousStamps = &PreviousStamps;
		// The result of this provider is not looked at; it only has to be set so that the null
		// check in the callback means something.
		Bulk.HeightProvider.Function = [](const void*, TArrayView<float>, const FVoxelIntBox2D&) { return false; };
		const TOptional<FVoxelVolumeBulkQuery> Part = Bulk.Clip(FVoxelBox(FVector(1, 0, 0), FVector(1, 1, 1)));
		ASSERT_TRUE(Part);
		ApplyPreviousStamps(*Part);
		EXPECT_EQ(NumCalls, 1);
		// The part holds X = 1 on a 2 x 2 x 2 grid, with strides 2 and 4. Its slots are 1, 3, 5
		// and 7, and the points at X = 0 keep their initial zero.
		EXPECT_EQ(Distances, TArray<float>({0.f, 7.f, 0.f, 7.f, 0.f, 7.f, 0.f, 7.f}));
	}

	// Samplers on any thread hold on to it, so it must be one map, not one per call or per thread.
	TEST_F(VoxelLayerQuerySplitTest, EmptyMetadataOutputsAreTheSameEmptyMapOnEveryCallAndThread)
	{
		const FVoxelMetadataOutputs* const First = &GetEmptyMetadataOutputs();
		EXPECT_EQ(&GetEmptyMetadataOutputs(), First);
		EXPECT_EQ(First->Num(), 0);
		const FVoxelMetadataOutputs* FromOtherThread = nullptr;
		// The thread is joined before the pointer is read, so the write through the captured
		// reference has finished. A thread-local map would have a different address here.
		std::thread([&] { FromOtherThread = &GetEmptyMetadataOutputs(); }).join();
		EXPECT_EQ(FromOtherThread, First);
	}
}

