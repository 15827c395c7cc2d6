// One stamp applied to a query by its layer: the hooks around it, and the bulk application of a
// height stamp that only implements the sparse one.

#include "Query/QueryTestFixture.h"
#include "Startup/DizedConsoleVariables.h"
#include "TestWarningLog.h"

namespace
{
	using VoxelStampApplicationTest = FQueryTest;

	// Adds 1000 * x + y to each sparse point; records what it was handed.
	class FSparseOnlyHeightStampRuntime : public FVoxelHeightStampRuntime
	{
	public:
		// One entry per ApplySparse call, holding that call's point count, so a call with no
		// points (an entry of 0) can be told from no call at all. It is mutable because
		// ApplySparse is const.
		mutable TArray<int32> Nums;
		// Address seen by the latest call, not owned. Tests compare it by identity, not by
		// content.
		mutable const FVoxelPreviousStamps* SeenPrevious = nullptr;
		// Optional: while it is null, ApplySparse records no event, which is what the index box
		// test relies on.
		TArray<FString>* Events = nullptr;

		explicit FSparseOnlyHeightStampRuntime(const FVoxelHeightStamp& Stamp)
			: FVoxelHeightStampRuntime(Stamp)
		{
		}
		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
		{
			Nums.Add(Query.Num);
			SeenPrevious = Query.PreviousStamps;
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				// The position is read at the point's own index but the height is written through
				// GetOutputIndex, as the points may land in scattered slots. Adding instead of
				// assigning keeps the initial value visible: position (12, 22) on a height of 5
				// gives 5 + 12022 = 12027.
				Query.Heights[Query.GetOutputIndex(Index)] += float(1000 * Query.Positions.X[Index] + Query.Positions.Y[Index]);
			}
			if (Events)
			{
				Events->Add(TEXT("Stamp"));
			}
		}
	};

	// Logs the same word from both applications and writes no distance, so the hook names around
	// the word tell which path ran. Events is dereferenced without a check and must be set before
	// a query is applied.
	class FRecordingVolumeStampRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		TArray<FString>* Events = nullptr;

		explicit FRecordingVolumeStampRuntime(const FVoxelVolumeStamp& Stamp)
			: FVoxelVolumeStampRuntime(Stamp)
		{
		}
		void ApplyBulk(const FVoxelVolumeBulkQuery&, const FVoxelVolumeTransform&) const override
		{
			Events->Add(TEXT("Stamp"));
		}
		void ApplySparse(const FVoxelVolumeSparseQuery&, const FVoxelVolumeTransform&) const override
		{
			Events->Add(TEXT("Stamp"));
		}
	};

	TEST_F(VoxelStampApplicationTest, HeightBulkQueriesRunTheSparseApplicationOnTheIndexBox)
	{
		const FSparseOnlyHeightStampRuntime Stamp{FVoxelHeightStamp()};
		const FVoxelQuery Query = MakeQuery();
		// A 4 x 3 grid with Start (10, 20) and Step 2; indices [1, 3) x [1, 3).
		TArray<float> Grid;
		Grid.Init(5.f, 12);
		FVoxelHeightBulkQuery Bulk(Query, Grid, FVector2d(10, 20), FIntPoint(4, 3), 2.f);
		// The upper bounds are exclusive: X 1..2 and Y 1..2, so 4 of the 12 samples.
		Bulk.Indices = FVoxelIntBox2D(FIntPoint(1, 1), FIntPoint(3, 3));
		const FVoxelPreviousStamps Previous;
		Bulk.PreviousStamps = &Previous;

		// The qualified name calls the base class's bulk application directly. That one gathers
		// the box's points into a sparse query and ends up in the ApplySparse override above.
		Stamp.FVoxelHeightStampRuntime::ApplyBulk(Bulk, FVoxelHeightTransform());
		// A single entry of 4 means one sparse call for the whole box, not one call per row or per
		// sample.
		ASSERT_EQ(Stamp.Nums, TArray<int32>({4}));
		// The sparse query has to carry the bulk query's pointer on, or a stamp that needs the
		// stamps below it would lose them on this path.
		EXPECT_EQ(Stamp.SeenPrevious, &Previous);
		for (int32 Y = 0; Y < 3; Y++)
		{
			for (int32 X = 0; X < 4; X++)
			{
				SCOPED_TRACE(X * 10 + Y);
				// Y needs no upper test because the loop already stops at 3, the exclusive end of
				// the box.
				const bool bInside = X >= 1 && X < 3 && Y >= 1;
				// For X = 2, Y = 1 the position is (14, 22), so the expected height is 5 + 14022 =
				// 14027. Samples outside the box keep their 5.
				const float Expected = bInside ? 5.f + float(1000 * (10 + 2 * X) + (20 + 2 * Y)) : 5.f;
				// Rows are 4 samples apart, the width of the grid and not of the box: (2, 1) is
				// slot 6.
				EXPECT_FLOAT_EQ(Grid[X + Y * 4], Expected);
			}
		}

		// An empty index box: the sparse application sees no point and nothing is written.
		Grid.Init(5.f, 12);
		// X runs from 2 to 2, so the box holds no point although it still spans two rows in Y.
		Bulk.Indices = FVoxelIntBox2D(FIntPoint(2, 1), FIntPoint(2, 3));
		Stamp.FVoxelHeightStampRuntime::ApplyBulk(Bulk, FVoxelHeightTransform());
		ASSERT_EQ(Stamp.Nums, TArray<int32>({4, 0}));
		for (const float Value : Grid)
		{
			EXPECT_EQ(Value, 5.f);
		}
	}

	TEST_F(VoxelStampApplicationTest, TheStampRunsBetweenTheHooksOfItsQueryKind)
	{
		TArray<FString> Events;
		FVoxelQueryHooks Hooks;
		// Builds a hook that logs its name. The generic parameters let one factory serve height
		// and volume hooks alike. The hooks keep a reference to Events, so Events is declared
		// before them and outlives them.
		const auto Record = [&Events](const TCHAR* Name)
		{
			return [&Events, Name](auto&, auto&, auto&) { Events.Add(Name); };
		};
		Hooks.BeforeHeightBulk = Record(TEXT("BeforeHeightBulk"));
		Hooks.AfterHeightBulk = Record(TEXT("AfterHeightBulk"));
		Hooks.BeforeHeightSparse = Record(TEXT("BeforeHeightSparse"));
		// AfterHeightSparse unbound: nothing to call.
		Hooks.BeforeVolumeBulk = Record(TEXT("BeforeVolumeBulk"));
		Hooks.AfterVolumeBulk = Record(TEXT("AfterVolumeBulk"));
		Hooks.BeforeVolumeSparse = Record(TEXT("BeforeVolumeSparse"));
		Hooks.AfterVolumeSparse = Record(TEXT("AfterVolumeSparse"));
		const FVoxelQuery Query = MakeQuery(0, &Hooks);

		// Not const, because Events is set after construction.
		FSparseOnlyHeightStampRuntime HeightStamp{FVoxelHeightStamp()};
		HeightStamp.Events = &Events;
		FRecordingVolumeStampRuntime VolumeStamp{FVoxelVolumeStamp()};
		VolumeStamp.Events = &Events;
		const FVoxelHeightLayerRuntime HeightLayer;
		const FVoxelVolumeLayerRuntime VolumeLayer;

		TArray<float> Heights;
		Heights.Init(0.f, 4);
		HeightLayer.ApplyStampBulk(HeightStamp, FVoxelHeightBulkQuery(Query, Heights, FVector2d::ZeroVector, FIntPoint(2, 2), 1.f), FVoxelHeightTransform());
		HeightLayer.ApplyStampSparse(HeightStamp, FVoxelHeightSparseQuery::Create(Query, Heights, {}, nullptr, Positions2D({{0, 0}}), false, {}), FVoxelHeightTransform());
		TArray<float> Distances;
		Distances.Init(0.f, 8);
		VolumeLayer.ApplyStampBulk(VolumeStamp, FVoxelVolumeBulkQuery(Query, Distances, FVector3d::ZeroVector, FIntVector(2, 2, 2), 1.f), FVoxelVolumeTransform());
		VolumeLayer.ApplyStampSparse(VolumeStamp, FVoxelVolumeSparseQuery::Create(Query, Distances, {}, nullptr, Positions3D({{0, 0, 0}}), false, {}), FVoxelVolumeTransform());

		// Comparing the joined list checks order and count together: a missing, repeated or
		// misplaced hook changes the string. The second group ends at "Stamp" because its after
		// hook is unbound.
		EXPECT_STREQ(TCHAR_TO_UTF8(*FString::Join(Events, TEXT(" "))),
			"BeforeHeightBulk Stamp AfterHeightBulk "
			"BeforeHeightSparse Stamp "
			"BeforeVolumeBulk Stamp AfterVolumeBulk "
			"BeforeVolumeSparse Stamp AfterVolumeSparse");

		// Cancelled: neither hooks nor stamp.
		Events.Reset();
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(TEXT("Cancelled"));
		Context->CancelTasks();
		{
			// The cancelled context applies to the calls inside this block. One bulk height call
			// and one sparse volume call cover both query kinds and both layer types.
			FVoxelTaskContextScope Scope(*Context);
			HeightLayer.ApplyStampBulk(HeightStamp, FVoxelHeightBulkQuery(Query, Heights, FVector2d::ZeroVector, FIntPoint(2, 2), 1.f), FVoxelHeightTransform());
			VolumeLayer.ApplyStampSparse(VolumeStamp, FVoxelVolumeSparseQuery::Create(Query, Distances, {}, nullptr, Positions3D({{0, 0, 0}}), false, {}), FVoxelVolumeTransform());
		}
		EXPECT_EQ(Events.Num(), 0);
	}

	// Writes surface type 1 at every point, whatever its Behavior.
	class FSurfaceWritingVolumeStampRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		using FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime;
		// Loops over the surface slots without looking at bQuerySurfaceTypes or the behavior, so
		// the validation test can provoke writes the query or the stamp does not allow. Reset
		// comes first, so one layer remains whatever was there.
		void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
		{
			for (int32 Index = 0; Index < Query.SurfaceTypes.Num(); Index++)
			{
				Query.SurfaceTypes[Index].Reset();
				Query.SurfaceTypes[Index].AddLayer(FVoxelSurfaceType::FromRawValue(2), 65535);
			}
		}
	};

	TEST_F(VoxelStampApplicationTest, ValidationReportsSurfaceTypesAStampMustNotWrite)
	{
		const FVoxelQuery Query = MakeQuery();
		const FVoxelVolumeLayerRuntime Layer;
		// Applies the writing stamp to one point and returns how many matching warnings were
		// logged. Each run has its own log, so counts do not add up across runs.
		const auto Run = [&](const EVoxelStampBehavior Behavior, const bool bQuerySurfaceTypes)
		{
			FVoxelVolumeStamp Stamp;
			Stamp.Behavior = Behavior;
			const FSurfaceWritingVolumeStampRuntime Runtime(Stamp);
			TArray<float> Distances = {0.f};
			TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
			SurfaceTypes.SetNum(1);
			FTestWarningLog Log;
			Layer.ApplyStampSparse(Runtime, FVoxelVolumeSparseQuery::Create(Query, Distances, SurfaceTypes, nullptr, Positions3D({{0, 0, 0}}), bQuerySurfaceTypes, {}), FVoxelVolumeTransform());
			return Log.Count(TEXT("VoxelVolumeStamp wrote surface types"));
		};

		// Same forbidden write as in the next check, but with validation off nothing is reported.
		EXPECT_EQ(Run(EVoxelStampBehavior::AffectShape, true), 0);
		// This is a global switch, so it is turned off again below. The checks between are
		// EXPECTs, which do not return early and so always reach that reset.
		GVoxelStampEnableValidation = true;
		EXPECT_EQ(Run(EVoxelStampBehavior::AffectShape, true), 1);
		EXPECT_EQ(Run(EVoxelStampBehavior::AffectAll, true), 0);
		// The behavior allows surface types here, but the query did not ask for them, which is
		// reported as well.
		EXPECT_EQ(Run(EVoxelStampBehavior::AffectAll, false), 1);
		GVoxelStampEnableValidation = false;
	}
}
