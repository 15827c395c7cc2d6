// Layer evaluation: heights and distances through the layer chain, the height-to-volume cut at
// MaxDistance, level clamping, override stamps and stamps of several pieces.

#include "Query/QueryTestFixture.h"
#include "Layers/VoxelQueryDebugPoints.h"

namespace
{
	using VoxelLayerEvaluationTest = FQueryTest;

	TEST_F(VoxelLayerEvaluationTest, ThePlaneGivesHeightsAndVerticalDistances)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();

		// The plane's height is 100 + 0.25 * X, so X = 40 gives 110 and X = -400 gives 0. X = 5000
		// lies beyond the stamp's bounds and stays void.
		const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Height), Positions2D({{40, 0}, {-400, 0}, {5000, 0}}));
		ASSERT_EQ(Heights.Num(), 3);
		EXPECT_FLOAT_EQ(Heights[0], 110.f);
		EXPECT_FLOAT_EQ(Heights[1], 0.f);
		EXPECT_TRUE(QueryTest::IsVoid(Heights[2]));

		// The volume layer has no stamps: its values come from the height layer under it.
		const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(Key(Volume), Positions3D({{40, 0, 120}, {40, 0, 100}}));
		ASSERT_EQ(Distances.Num(), 2);
		// The distance is Z minus the height, measured straight down and not along the slope's
		// normal: 120 - 110 = 10 above the plane and 100 - 110 = -10 below it.
		EXPECT_FLOAT_EQ(Distances[0], 10.f);
		EXPECT_FLOAT_EQ(Distances[1], -10.f);

		// A height layer asked for heights of a volume layer samples nothing.
		const FVoxelFloatBuffer Wrong = Query.SampleHeightLayer(Key(Volume), Positions2D({{40, 0}}));
		ASSERT_EQ(Wrong.Num(), 1);
		EXPECT_TRUE(QueryTest::IsVoid(Wrong[0]));
	}

	// The plane is flat at 100 and the range is 1000 on either side. Z = 1100 is exactly 1000 away
	// and already void, while 1099.5 gives 999.5; below the plane, -900 and -899.5 behave the same
	// way.
	TEST_F(VoxelLayerEvaluationTest, DistancesReachingMaxDistanceAreVoid)
	{
		Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 100, 0));
		const FVoxelQuery Query = MakeQuery();
		// A height layer's key is valid here: distances can be taken from heights, though heights
		// cannot be taken from a volume layer.
		const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(Key(Height), Positions3D({{0, 0, 1100}, {0, 0, 1099.5}, {0, 0, -900}, {0, 0, -899.5}}));
		ASSERT_EQ(Distances.Num(), 4);
		EXPECT_TRUE(QueryTest::IsVoid(Distances[0]));
		EXPECT_FLOAT_EQ(Distances[1], 999.5f);
		EXPECT_TRUE(QueryTest::IsVoid(Distances[2]));
		EXPECT_FLOAT_EQ(Distances[3], -999.5f);
	}

	TEST_F(VoxelLayerEvaluationTest, BulkVolumeMatchesSparseSamples)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		const FVector Start(-100, -50, 50);
		const float Step = 25.f;
		const FVoxelFloatBuffer Bulk = Query.SampleVolumeLayerBulk(Key(Volume), Start, FIntVector(8, 3, 5), Step);
		ASSERT_EQ(Bulk.Num(), 8 * 3 * 5);
		TArray<FVector> Points;
		// The points must be listed in the order of the bulk buffer, X fastest and Z slowest, so
		// that the index is X + 8 * (Y + 3 * Z). Another nesting would compare different points.
		for (int32 Z = 0; Z < 5; Z++)
		{
			for (int32 Y = 0; Y < 3; Y++)
			{
				for (int32 X = 0; X < 8; X++)
				{
					Points.Add(Start + FVector(X, Y, Z) * Step);
				}
			}
		}
		const FVoxelFloatBuffer Sparse = Query.SampleVolumeLayer(Key(Volume), Positions3D(Points));
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			EXPECT_FLOAT_EQ(Bulk[Index], Sparse[Index]) << Index;
			// Checked against the formula as well, since both paths could agree on a wrong value.
			// The first point, (-100, -50, 50), has height 75 and so distance -25.
			EXPECT_NEAR(Bulk[Index], Points[Index].Z - (100 + 0.25 * Points[Index].X), 1e-3) << Index;
		}
	}

	TEST_F(VoxelLayerEvaluationTest, LevelsAboveTheCoarsestOrBelowZeroAreClamped)
	{
		// The level range is read at construction.
		FVoxelHeightStamp FineStamp;
		FineStamp.Layer = Height;
		FineStamp.LODRange = {0, 0};
		FVoxelHeightStamp CoarseStamp = FineStamp;
		CoarseStamp.LODRange = {20, 20};
		const TSharedRef<FTestPlaneStampRuntime> FineRuntime = MakeShared<FTestPlaneStampRuntime>(FineStamp);
		FineRuntime->Offset = 100;
		FineRuntime->Slope = 0;
		const TSharedRef<FTestPlaneStampRuntime> CoarseRuntime = MakeShared<FTestPlaneStampRuntime>(CoarseStamp);
		CoarseRuntime->Offset = 300;
		CoarseRuntime->Slope = 0;
		Register(FineRuntime);
		Register(CoarseRuntime);

		// One stamp exists only at level 0 and the other only at level 20, so the height tells
		// which level was used. Level -1 gives 100 like level 0, and level 25 gives 300 like level
		// 20.
		const struct
		{
			int32 LOD;
			float Expected;
		} Cases[] = {{-1, 100.f}, {0, 100.f}, {20, 300.f}, {25, 300.f}};
		for (const auto& Case : Cases)
		{
			const FVoxelQuery Query = MakeQuery(Case.LOD);
			const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Height), Positions2D({{0, 0}}));
			EXPECT_FLOAT_EQ(Heights[0], Case.Expected) << Case.LOD;
		}
	}

	TEST_F(VoxelLayerEvaluationTest, AnOverrideOverHalfAQueryEvaluatesTheLayersBelowForTheOtherHalfOnly)
	{
		UVoxelHeightLayer* Top = New<UVoxelHeightLayer>();
		// Layers later in the array lie on top, so Top is evaluated over Height.
		Stack->HeightLayers.Add(Top);
		const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(Height));
		// An earlier stamp of the same layer, also hidden inside the override.
		const TSharedRef<FTestPlaneStampRuntime> Earlier = Register(FTestPlaneStampRuntime::Make(Top, EVoxelHeightBlendMode::Max, -500, 0));
		const TSharedRef<FTestPlaneStampRuntime> Override = Register(FTestPlaneStampRuntime::Make(Top, EVoxelHeightBlendMode::Override, 500, 0, 0, 1000));
		const FVoxelQuery Query = MakeQuery();

		// 21 points from x = -100 to 100: x < 0 outside the override, x >= 0 inside.
		TArray<float> Heights;
		// Void marks a point that has no value yet.
		Heights.Init(QueryTest::Void(), 21);
		// The layer runtime is queried directly, so that the bulk path itself is under test and
		// fills the caller's array.
		const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers->FindHeightLayer(Key(Top), FVoxelDependencyCollector::Null);
		ASSERT_TRUE(Runtime);
		Runtime->QueryBulk(FVoxelHeightBulkQuery(Query, Heights, FVector2d(-100, 0), FIntPoint(21, 1), 10.f));

		for (int32 Index = 0; Index < 21; Index++)
		{
			const double X = -100 + 10 * Index;
			// Left of zero the plane shows through, from 75 at X = -100 to 97.5 at X = -10. The
			// earlier stamp's -500 loses to it under Max, so that stamp leaves no trace in the
			// heights and only its counter shows that it ran.
			EXPECT_FLOAT_EQ(Heights[Index], X < 0 ? float(100 + 0.25 * X) : 500.f) << X;
		}
		// The counters prove that hidden points were skipped and not merely overwritten: 10 points
		// from -100 to -10 reach the lower stamps, and 11 from 0 to 100 reach the override.
		EXPECT_EQ(Plane->NumPoints, 10);
		EXPECT_EQ(Earlier->NumPoints, 10);
		EXPECT_EQ(Override->NumPoints, 11);
	}

	TEST_F(VoxelLayerEvaluationTest, AnOverrideCoveringTheWholeQueryEvaluatesNothingBelow)
	{
		UVoxelHeightLayer* Top = New<UVoxelHeightLayer>();
		Stack->HeightLayers.Add(Top);
		const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(Height));
		const TSharedRef<FTestPlaneStampRuntime> Override = Register(FTestPlaneStampRuntime::Make(Top, EVoxelHeightBlendMode::Override, 500, 0));
		const FVoxelQuery Query = MakeQuery();

		// Both points lie inside the override, so the plane's counter must stay at zero; the
		// heights alone would not show wasted work.
		const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Top), Positions2D({{-10, 0}, {10, 0}}));
		EXPECT_FLOAT_EQ(Heights[0], 500.f);
		EXPECT_FLOAT_EQ(Heights[1], 500.f);
		EXPECT_EQ(Plane->NumPoints, 0);
		EXPECT_EQ(Override->NumPoints, 2);
	}

	TEST_F(VoxelLayerEvaluationTest, PointsInTheOverlapOfTwoPiecesReceiveTheStampOnce)
	{
		const TSharedRef<FTestCountingStampRuntime> Counting = Register(FTestCountingStampRuntime::Make(Volume, {
			FVoxelBox(FVector(0), FVector(100)),
			FVoxelBox(FVector(50), FVector(150)),
		}));
		// Leave the height layer empty so that only the counting stamp writes.
		const FVoxelQuery Query = MakeQuery();
		// The points lie in the first box only, in both, in the second only, and in neither.
		// Applying the stamp once for each piece would give 2 at (75, 75, 75).
		const FVoxelFloatBuffer Sparse = Query.SampleVolumeLayer(Key(Volume), Positions3D({{25, 25, 25}, {75, 75, 75}, {125, 125, 125}, {200, 200, 200}}));
		EXPECT_FLOAT_EQ(Sparse[0], 1.f);
		EXPECT_FLOAT_EQ(Sparse[1], 1.f);
		EXPECT_FLOAT_EQ(Sparse[2], 1.f);
		EXPECT_TRUE(QueryTest::IsVoid(Sparse[3]));

		// The bulk path: every grid point inside either piece counted once.
		const FVoxelFloatBuffer Bulk = Query.SampleVolumeLayerBulk(Key(Volume), FVector(-25), FIntVector(8), 25.f);
		for (int32 Index = 0; Index < Bulk.Num(); Index++)
		{
			// Undoes the index X + 8 * Y + 64 * Z. Index 292 becomes cell (4, 4, 4), which is the
			// point (75, 75, 75) in the overlap.
			const FIntVector Cell(Index % 8, (Index / 8) % 8, Index / 64);
			const FVector P = FVector(-25) + FVector(Cell) * 25.0;
			// The grid runs from -25 to 150 in steps of 25 and lands exactly on the faces at 0,
			// 50, 100 and 150, so this also holds the bulk path to the face rule of Contains.
			const bool bInside = FVoxelBox(FVector(0), FVector(100)).Contains(P) || FVoxelBox(FVector(50), FVector(150)).Contains(P);
			if (bInside)
			{
				EXPECT_FLOAT_EQ(Bulk[Index], 1.f) << TCHAR_TO_UTF8(*P.ToString());
			}
			else
			{
				EXPECT_TRUE(QueryTest::IsVoid(Bulk[Index])) << TCHAR_TO_UTF8(*P.ToString());
			}
		}
	}

	TEST_F(VoxelLayerEvaluationTest, IntersectsBoundsSeesOnlyStampsAndTheirPadding)
	{
		Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 100, 0));
		const FVoxelQuery Query = MakeQuery();
		const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers->FindHeightLayer(Key(Height), FVoxelDependencyCollector::Null);
		ASSERT_TRUE(Runtime);
		// The behaviours are passed as a bit mask; this one asks about stamps that affect the
		// shape.
		const uint8 Shape = uint8(EVoxelStampBehavior::AffectShape);

		EXPECT_TRUE(Runtime->IntersectsBounds(Query, FVoxelBox(FVector(-10, -10, 90), FVector(10, 10, 110)), Shape, false));
		// Far away in XY: no stamp, even with an infinite vertical extent.
		EXPECT_FALSE(Runtime->IntersectsBounds(Query, FVoxelBox(FVector(5000, 5000, -1e30), FVector(5100, 5100, 1e30)), Shape, false));
		// Above the stamp: only within MaxDistance (1000) when padding.
		const FVoxelBox Above(FVector(-10, -10, 900), FVector(10, 10, 950));
		// The box starts 800 above the flat plane at 100, which is outside the stamp itself but
		// inside the padded range.
		EXPECT_FALSE(Runtime->IntersectsBounds(Query, Above, Shape, false));
		EXPECT_TRUE(Runtime->IntersectsBounds(Query, Above, Shape, true));
		// Here the box starts 2100 above the plane, too far even with padding.
		EXPECT_FALSE(Runtime->IntersectsBounds(Query, FVoxelBox(FVector(-10, -10, 2200), FVector(10, 10, 2300)), Shape, true));
	}

	TEST_F(VoxelLayerEvaluationTest, TheQueryIntersectsBoundsOfEitherLayerKindWithoutPadding)
	{
		Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 100, 0));
		FVoxelDependencyCollector Collector(FName(TEXT("IntersectsBounds")));
		// Fetched after the stamp is registered, so that the query sees it.
		Layers = FVoxelLayers::Get(World);
		const FVoxelQuery Query(0, *Layers, *Table, Collector);
		const uint8 Shape = uint8(EVoxelStampBehavior::AffectShape);
		const FVoxelBox OnThePlane(FVector(-10, -10, 90), FVector(10, 10, 110));
		// Above the plane but within the stack's distance range: padding would say true.
		const FVoxelBox Above(FVector(-10, -10, 900), FVector(10, 10, 950));

		EXPECT_TRUE(Query.IntersectsBounds(Key(Height), OnThePlane, Shape));
		EXPECT_FALSE(Query.IntersectsBounds(Key(Height), Above, Shape));
		// The volume layer sees the height layer under it.
		EXPECT_TRUE(Query.IntersectsBounds(Key(Volume), OnThePlane, Shape));
		// An empty key names no layer, and the answer is false instead of a failure.
		EXPECT_FALSE(Query.IntersectsBounds(FVoxelWeakStackLayer(), OnThePlane, Shape));
	}

	// Where an intersect stamp leaves nothing, the layers below cannot matter, so they are not
	// evaluated there. The plane's counter shows this.
	TEST_F(VoxelLayerEvaluationTest, AVolumeIntersectStampHidesTheLayersBelowOutsideIt)
	{
		const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(Height));
		Register(FTestSphereStampRuntime::Make(Volume, FVector(0, 0, 100), 200, EVoxelVolumeBlendMode::Intersect));
		const FVoxelQuery Query = MakeQuery();
		const TSharedPtr<const FVoxelVolumeLayerRuntime> Runtime = Layers->FindVolumeLayer(Key(Volume), FVoxelDependencyCollector::Null);
		ASSERT_TRUE(Runtime);
		// An intersect stamp limits the layer to its own extent, even though the plane below
		// reaches further.
		EXPECT_TRUE(Runtime->IsBounded());

		// This point is 800 from the sphere's centre, well past its radius of 200. The count is
		// checked before the next sample because the counter keeps adding up over queries.
		const FVoxelFloatBuffer Outside = Query.SampleVolumeLayer(Key(Volume), Positions3D({{800, 0, 100}}));
		EXPECT_EQ(Plane->NumPoints, 0);
		// This point is 20 from the centre, so the plane is needed and is evaluated once.
		const FVoxelFloatBuffer Inside = Query.SampleVolumeLayer(Key(Volume), Positions3D({{0, 0, 120}}));
		EXPECT_EQ(Plane->NumPoints, 1);
	}
}

namespace
{
	TEST_F(VoxelLayerEvaluationTest, BoundsUniteTheShapeStampsOfTheLayerAndTheLayersBelow)
	{
		UVoxelVolumeLayer* Upper = New<UVoxelVolumeLayer>();
		Stack->VolumeLayers.Add(Upper);
		Register(FTestPlaneStampRuntime::Make(Height));
		Register(FTestSphereStampRuntime::Make(Upper, FVector(3000, 0, 0), 100));
		Layers = FVoxelLayers::Get(World);

		const TOptional<FVoxelBox> HeightBounds = Layers->GetBounds(Key(Height), FVoxelDependencyCollector::Null);
		ASSERT_TRUE(HeightBounds.IsSet());
		EXPECT_EQ(HeightBounds->Min.X, -1000);
		EXPECT_EQ(HeightBounds->Max.X, 1000);
		const TOptional<FVoxelBox> UpperBounds = Layers->GetBounds(Key(Upper), FVoxelDependencyCollector::Null);
		ASSERT_TRUE(UpperBounds.IsSet());
		// The minimum comes from the plane two layers down, which spans -1000 to 1000, and the
		// maximum from the sphere: 3000 + 100 = 3100.
		EXPECT_EQ(UpperBounds->Min.X, -1000);
		EXPECT_EQ(UpperBounds->Max.X, 3100);
		// No stamp at all: no bounds.
		UVoxelHeightLayer* Empty = New<UVoxelHeightLayer>();
		UVoxelLayerStack* EmptyStack = NewStack({Empty}, {});
		Layers = FVoxelLayers::Get(World);
		// With no stamps the result is unset, so a caller has to check it before reading a box.
		EXPECT_FALSE(Layers->GetBounds(FVoxelWeakStackLayer(FVoxelStackLayer(EmptyStack, Empty)), FVoxelDependencyCollector::Null).IsSet());
	}

	TEST(VoxelQueryDebugColorTest, ColoursFollowTheTimePerSample)
	{
		// MaxTimeInNanoseconds is 1000 by default: t = ns per sample / 1000.
		const struct
		{
			double NanosecondsPerSample;
			FLinearColor Expected;
		} Cases[] = {
			{0, FLinearColor(0.f, 1.f, 0.2f)},
			{150, FLinearColor(0.5f, 1.f, 0.f)},
			{375, FLinearColor(1.f, 0.85f, 0.f)},
			{900, FLinearColor(0.5f, 0.f, 0.8f)},
			{1000, FLinearColor(0.f, 0.f, 0.f)},
			{1e9, FLinearColor(0.f, 0.f, 0.f)},
		};
		for (const auto& Case : Cases)
		{
			// The function takes a sample count and the total time in seconds. For 150 ns per
			// sample, 1000 samples take 150 * 1000 * 1e-9 = 0.00015 s, which is t = 0.15. The 1e9
			// case checks that times past the maximum stay black.
			const FLinearColor Color = VoxelQueryDebugPoints::GetQueryDebugColor(1000, Case.NanosecondsPerSample * 1000 * 1e-9);
			EXPECT_NEAR(Color.R, Case.Expected.R, 1e-4) << Case.NanosecondsPerSample;
			EXPECT_NEAR(Color.G, Case.Expected.G, 1e-4) << Case.NanosecondsPerSample;
			EXPECT_NEAR(Color.B, Case.Expected.B, 1e-4) << Case.NanosecondsPerSample;
		}
	}
}
