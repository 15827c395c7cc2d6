// The per-stamp wrapper (cancellation, hooks), the default bulk application of volume stamps and
// the stamp trace at a point.

#include "Query/QueryTestFixture.h"
#include "Query/VoxelStampTrace.h"
#include "Tasks/VoxelTaskContext.h"

namespace
{
	using VoxelStampTraceTest = FQueryTest;

	// At x = 40 the plane's height is 110, so the point at z = 120 has distance 10. It is also 10
	// from the sphere's centre, and 10 - 30 = -20.
	TEST_F(VoxelStampTraceTest, ASphereOverThePlaneGivesTwoRecordsBottomUp)
	{
		const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(Height));
		const TSharedRef<FTestSphereStampRuntime> Sphere = Register(FTestSphereStampRuntime::Make(Volume, FVector(40, 0, 110), 30));
		// Out of reach of the point: never applied, no record.
		Register(FTestSphereStampRuntime::Make(Volume, FVector(600, 0, 110), 30));
		// Fetched after the stamps are registered, so that the trace sees them.
		Layers = FVoxelLayers::Get(World);

		const FVector Position(40, 0, 120);
		const TArray<FVoxelStampTraceRecord> Records = QueryStampsAtPosition(*Layers, Key(Volume), Position, 0);
		ASSERT_EQ(Records.Num(), 2);

		EXPECT_EQ(Records[0].StampRuntime, StaticCastSharedRef<const FVoxelStampRuntime>(Plane));
		EXPECT_EQ(Records[0].WeakStackLayer, Key(Height));
		// Nothing lies below the plane, so it starts from void.
		EXPECT_TRUE(QueryTest::IsVoid(Records[0].ValueBefore));
		EXPECT_FLOAT_EQ(Records[0].ValueAfter, 10.f);

		EXPECT_EQ(Records[1].StampRuntime, StaticCastSharedRef<const FVoxelStampRuntime>(Sphere));
		EXPECT_EQ(Records[1].WeakStackLayer, Key(Volume));
		// The volume layer starts from the distance the height layer left, which links the two
		// records.
		EXPECT_FLOAT_EQ(Records[1].ValueBefore, 10.f);
		EXPECT_FLOAT_EQ(Records[1].ValueAfter, -20.f);
	}

	TEST_F(VoxelStampTraceTest, ACancelledTaskCallsNeitherHooksNorStamps)
	{
		const TSharedRef<FTestPlaneStampRuntime> Plane = Register(FTestPlaneStampRuntime::Make(Height));
		const TSharedRef<FTestSphereStampRuntime> Sphere = Register(FTestSphereStampRuntime::Make(Volume, FVector(40, 0, 110), 30));
		int32 NumHooks = 0;
		// The query gets a pointer to Hooks, so Hooks must outlive it.
		FVoxelQueryHooks Hooks;
		Hooks.BeforeHeightSparse = [&](auto&, auto&, auto&) { NumHooks++; };
		Hooks.AfterHeightSparse = [&](auto&, auto&, auto&) { NumHooks++; };
		Hooks.BeforeVolumeSparse = [&](auto&, auto&, auto&) { NumHooks++; };
		Hooks.AfterVolumeSparse = [&](auto&, auto&, auto&) { NumHooks++; };
		const FVoxelQuery Query = MakeQuery(0, &Hooks);
		const FVoxelDoubleVectorBuffer Positions = Positions3D({{40, 0, 120}});

		{
			// The cancelled context applies inside this block only; the same query runs in full
			// after it.
			const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(TEXT("Cancelled"));
			Context->CancelTasks();
			FVoxelTaskContextScope Scope(*Context);
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(Key(Volume), Positions);
			// Cancelling leaves the value void and raises no error, so a caller must not take the
			// result for a real distance.
			EXPECT_TRUE(QueryTest::IsVoid(Distances[0]));
		}
		EXPECT_EQ(NumHooks, 0);
		EXPECT_EQ(Plane->NumPoints, 0);
		EXPECT_EQ(Sphere->NumPoints, 0);

		const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(Key(Volume), Positions);
		EXPECT_FLOAT_EQ(Distances[0], -20.f);
		// One call before and one after each of the two stamps.
		EXPECT_EQ(NumHooks, 4);
	}

	TEST_F(VoxelStampTraceTest, TheDefaultBulkApplicationEqualsSparsePositionsXFastest)
	{
		const TSharedRef<FTestSphereStampRuntime> Sphere = FTestSphereStampRuntime::Make(Volume, FVector(10, 20, 30), 25);
		const FVoxelQuery Query = MakeQuery();
		const FVector Start(-5, 3, 7);
		const float Step = 9.f;

		// Grid indices [1, 5) x [2, 5) x [0, 2) of a 6 x 6 x 2 output: 24 points.
		TArray<float> Grid;
		Grid.Init(QueryTest::Void(), 6 * 6 * 2);
		// The box covers 4 * 3 * 2 = 24 points, while the strides 6 and 36 belong to the whole
		// output.
		const FVoxelVolumeBulkQuery Bulk(Query, Grid, Start, FVoxelIntBox(FIntVector(1, 2, 0), FIntVector(5, 5, 2)), Step, 6, 36);
		// The qualified name calls the base class's version directly, even if the sphere overrides
		// it.
		Sphere->FVoxelVolumeStampRuntime::ApplyBulk(Bulk, FVoxelVolumeTransform());

		TArray<FVector> Points;
		TArray<int32> Slots;
		for (int32 Z = 0; Z < 2; Z++)
		{
			for (int32 Y = 2; Y < 5; Y++)
			{
				for (int32 X = 1; X < 5; X++)
				{
					// Positions count from the grid's origin, not from the box's corner: index (1,
					// 2, 0) is at (4, 21, 7) and goes to slot 1 + 2 * 6 = 13.
					Points.Add(Start + FVector(X, Y, Z) * Step);
					Slots.Add(X + Y * 6 + Z * 36);
				}
			}
		}
		ASSERT_EQ(Points.Num(), 24);
		TArray<float> Sparse;
		Sparse.Init(QueryTest::Void(), 24);
		Sphere->ApplySparse(FVoxelVolumeSparseQuery::Create(Query, Sparse, {}, nullptr, Positions3D(Points), false, {}), FVoxelVolumeTransform());

		int32 NumWritten = 0;
		for (int32 Index = 0; Index < 24; Index++)
		{
			EXPECT_EQ(Grid[Slots[Index]], Sparse[Index]) << Index;
		}
		for (const float Value : Grid)
		{
			NumWritten += QueryTest::IsVoid(Value) ? 0 : 1;
		}
		// Counts over all 72 slots, so a write outside the box would show.
		EXPECT_EQ(NumWritten, 24);
	}
}
