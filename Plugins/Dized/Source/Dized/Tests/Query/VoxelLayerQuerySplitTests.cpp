// Clip and Split of the four layer-query kinds: every point lands in exactly one part, sparse
// parts keep their output slots, and an infinite box leaves a query as it is.

#include "Query/QueryTestFixture.h"

namespace
{
	using VoxelLayerQuerySplitTest = FQueryTest;

	TEST_F(VoxelLayerQuerySplitTest, BulkSplitsCoverEveryPointOnce)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Output;
		Output.SetNumZeroed(10 * 10 * 10);
		const FVoxelVolumeBulkQuery Bulk(Query, Output, FVector(-50, -50, -50), FIntVector(10), 10.f);

		const struct
		{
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
					Hits[X + Y * Part.StrideY + Z * Part.StrideZ]++;
				}
			};
			int32 NumInside = 0;
			if (Inside)
			{
				Count(*Inside);
				NumInside = int32(Inside->Indices.Count());
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					EXPECT_GE(Bulk.Start[Axis] + Inside->Indices.Min[Axis] * Bulk.Step, Case.Box.Min[Axis]);
					EXPECT_LE(Bulk.Start[Axis] + (Inside->Indices.Max[Axis] - 1) * Bulk.Step, Case.Box.Max[Axis]);
				}
			}
			for (const FVoxelVolumeBulkQuery& Part : Outside)
			{
				Count(Part);
			}
			EXPECT_EQ(NumInside, Case.NumInside) << &Case - Cases;
			for (const int32 Hit : Hits)
			{
				ASSERT_EQ(Hit, 1) << &Case - Cases;
			}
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

	TEST_F(VoxelLayerQuerySplitTest, HeightBulkClipNarrowsIndicesOnly)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Heights;
		Heights.SetNumZeroed(8 * 4);
		const FVoxelHeightBulkQuery Bulk(Query, Heights, FVector2d(0, 0), FIntPoint(8, 4), 1.f);
		const TOptional<FVoxelHeightBulkQuery> Clipped = Bulk.Clip(FVoxelBox2D(FVector2d(2, 1), FVector2d(4.5, 10)));
		ASSERT_TRUE(Clipped);
		EXPECT_EQ(Clipped->Indices, FVoxelIntBox2D(FIntPoint(2, 1), FIntPoint(5, 4)));
		EXPECT_EQ(Clipped->Stride, 8);
		EXPECT_EQ(Clipped->Heights.GetData(), Heights.GetData());

		TOptional<FVoxelHeightBulkQuery> Inside;
		TVoxelQueryParts<FVoxelHeightBulkQuery> Outside;
		Bulk.Split(FVoxelBox2D(FVector2d(2, 1), FVector2d(4.5, 10)), Inside, Outside);
		const auto Area = [](const FVoxelIntBox2D& Box)
		{
			return (Box.Max.X - Box.Min.X) * (Box.Max.Y - Box.Min.Y);
		};
		int32 Total = Area(Inside->Indices);
		for (const FVoxelHeightBulkQuery& Part : Outside)
		{
			Total += Area(Part.Indices);
		}
		EXPECT_EQ(Total, 32);
		EXPECT_EQ(Bulk.Clip(FVoxelBox2D::Infinite)->Indices, Bulk.Indices);
	}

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
		const TArray<int32> ExpectedInside = {0, 2, 4};
		ASSERT_EQ(Inside->Num, 3);
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_EQ(Inside->GetOutputIndex(Index), ExpectedInside[Index]);
		}
		EXPECT_EQ(Inside->Bounds, FVoxelBox(FVector(0, 0, 0), FVector(9, 5, 5)));
		ASSERT_EQ(Outside[0].Num, 2);
		EXPECT_EQ(Outside[0].GetOutputIndex(0), 1);
		EXPECT_EQ(Outside[0].GetOutputIndex(1), 3);

		// A part of a part maps to the slots of the original outputs.
		const TOptional<FVoxelVolumeSparseQuery> Nested = Inside->Clip(FVoxelBox(FVector(4), FVector(10)));
		ASSERT_TRUE(Nested);
		ASSERT_EQ(Nested->Num, 1);
		EXPECT_EQ(Nested->GetOutputIndex(0), 2);
		EXPECT_DOUBLE_EQ(Nested->Positions.X[0], 5);

		// Everything inside: the same query, no index buffer.
		const TOptional<FVoxelVolumeSparseQuery> All = Sparse.Clip(FVoxelBox(FVector(-100), FVector(100)));
		ASSERT_TRUE(All);
		EXPECT_FALSE(All->Indices.IsSet());
		EXPECT_FALSE(Sparse.Clip(FVoxelBox(FVector(1000), FVector(1001))).IsSet());
		EXPECT_FALSE(Sparse.Clip(FVoxelBox::Infinite)->Indices.IsSet());
	}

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
		EXPECT_EQ(Clipped->Heights.GetData(), Heights.GetData());
	}
}
