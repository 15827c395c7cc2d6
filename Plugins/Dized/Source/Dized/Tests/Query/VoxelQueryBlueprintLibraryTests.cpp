// The Blueprint queries: checks, values and normals of height and volume layers, metadata, the
// stamps at a position, and how the direct, synchronous and latent forms hand their results over.

#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Engine/LatentActionManager.h"
#include "Messages/VoxelMessage.h"
#include "Math/VoxelOctahedron.h"
#include "Metadata/VoxelMetadata.h"
#include "QueryTestFixture.h"

namespace
{
	// Each test starts with one sloped plane stamp on the Height layer, whose surface is at 100 +
	// 0.25 * X: 110 at X = 40 and 120 at X = 80. Messages raised by the queries are collected as
	// text, so that tests can compare them. The helpers below run one blocking query, or drive the
	// world's latent actions by hand because no world tick does it.
	class VoxelQueryBlueprintLibraryTest : public FQueryTest
	{
	protected:
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Register(FTestPlaneStampRuntime::Make(Height));
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// The consumer's callback writes to Messages through this fixture, so it is removed
			// before the base class tears down the rest.
			Consumer.Reset();
			FQueryTest::TearDown();
		}

		// Failure is reported here but does not stop the test, so callers get the result in any
		// case and need no success check of their own.
		FVoxelQueryResult Query(UVoxelLayer* Layer, const FVector& Position)
		{
			bool bSuccess = false;
			FVoxelQueryResult Result;
			UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, World, FVoxelStackLayer(Stack, Layer), Position, {}, 2.f);
			EXPECT_TRUE(bSuccess);
			return Result;
		}
		void UpdateLatentActions() const
		{
			// A null object makes the manager process the latent actions of every object, and no
			// time has to pass for them.
			World->GetLatentActionManager().ProcessLatentActions(nullptr, 0.f);
		}
		int32 NumLatentActions() const
		{
			return World->GetLatentActionManager().GetNumActions();
		}
	};
}

TEST_F(VoxelQueryBlueprintLibraryTest, MissingWorldOrLayerReportsAndFails)
{
	// Both outputs start with values that a failed call must overwrite. Starting from false and 0
	// would hide a call that returned early without touching them.
	bool bSuccess = true;
	FVoxelQueryResult Result;
	Result.Value = 5.f;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, nullptr, FVoxelStackLayer(Stack, Height), FVector(40, 0, 0), {}, 2.f);
	EXPECT_FALSE(bSuccess);
	EXPECT_EQ(Result.Value, 0.f) << "outputs cleared";

	// This layer is a valid object, but it was never put into the stack.
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, World, FVoxelStackLayer(Stack, New<UVoxelHeightLayer>()), FVector(40, 0, 0), {}, 2.f);
	EXPECT_FALSE(bSuccess);

	TArray<FVoxelQueryStampResult> Stamps;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelStamps(bSuccess, Stamps, World, FVoxelStackLayer(nullptr, Height), FVector(40, 0, 0));
	EXPECT_FALSE(bSuccess);

	// One message for each failing call, in call order. The layer outside the stack and the
	// missing stack both end in the same text.
	EXPECT_EQ(Messages, TArray<FString>({TEXT("World is null"), TEXT("Layer is null"), TEXT("Layer is null")}));
}

TEST_F(VoxelQueryBlueprintLibraryTest, HeightNormalsAreNormalisedVolumeNormalsRawGradients)
{
	const FVoxelQueryResult OnHeight = Query(Height, FVector(40, 0, 0));
	EXPECT_FLOAT_EQ(OnHeight.Value, 110.f);
	// The slope of 0.25 along X gives (-0.25, 0, 1) with length of about 1.031, so the unit normal
	// is about (-0.243, 0, 0.970).
	const FVector Expected = FVector(-0.25, 0, 1).GetSafeNormal();
	EXPECT_NEAR(OnHeight.Normal.X, Expected.X, 1e-5);
	EXPECT_NEAR(OnHeight.Normal.Y, Expected.Y, 1e-5);
	EXPECT_NEAR(OnHeight.Normal.Z, Expected.Z, 1e-5);

	const FVoxelQueryResult InVolume = Query(Volume, FVector(40, 0, 120));
	// The surface is at 110 for X = 40, so a point at Z = 120 is 10 above it.
	EXPECT_FLOAT_EQ(InVolume.Value, 10.f);
	// d = z - (100 + 0.25 x): the gradient (-0.25, 0, 1), longer than one.
	EXPECT_NEAR(InVolume.Normal.X, -0.25, 1e-4);
	EXPECT_NEAR(InVolume.Normal.Y, 0, 1e-4);
	EXPECT_NEAR(InVolume.Normal.Z, 1, 1e-4);

	// Where no stamp writes: the no-value NaN, and still a success.
	const FVoxelQueryResult Outside = Query(Height, FVector(5000, 0, 0));
	// NaN never compares equal, even to itself, so it has to be tested with IsNaN.
	EXPECT_TRUE(FMath::IsNaN(Outside.Value));
	EXPECT_EQ(Outside.UnresolvedSurfaceType, nullptr);
	EXPECT_EQ(Outside.SurfaceType, nullptr);
}

TEST_F(VoxelQueryBlueprintLibraryTest, NullAndRepeatedMetadataAreQueriedOnce)
{
	UVoxelFloatMetadata* First = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Second = New<UVoxelFloatMetadata>();

	bool bSuccess = false;
	TArray<FVoxelQueryResult> Results;
	// The list names two different metadata among five entries, with a null in between. The second
	// position is far beyond the plane, so that both a written and an unwritten result are
	// covered.
	UVoxelQueryBlueprintLibrary_BlueprintOnly::MultiQueryVoxelLayer(bSuccess, Results, World, FVoxelStackLayer(Stack, Height), {FVector(40, 0, 0), FVector(5000, 0, 0)}, {First, nullptr, First, Second, Second}, 2.f);
	ASSERT_TRUE(bSuccess);
	ASSERT_EQ(Results.Num(), 2);
	for (const FVoxelQueryResult& Result : Results)
	{
		// The entries must be there for the position without a stamp as well, so callers can look
		// up any metadata they asked for.
		EXPECT_EQ(Result.MetadataToValue.Num(), 2);
		EXPECT_TRUE(Result.MetadataToValue.Contains(First));
		EXPECT_TRUE(Result.MetadataToValue.Contains(Second));
	}
	// The plane writes 7 into every metadata it is asked for; nothing is written beyond it.
	EXPECT_EQ(Results[0].MetadataToValue[First].Get<float>(), 7.f);
	EXPECT_EQ(Results[1].MetadataToValue[Second].Get<float>(), 0.f);
}

TEST_F(VoxelQueryBlueprintLibraryTest, ColourAndNormalMetadataComeBackAsTheirOwnValues)
{
	UVoxelLinearColorMetadata* Tint = New<UVoxelLinearColorMetadata>();
	// A default that differs from zero and from what the plane writes, so that an untouched colour
	// cannot be confused with a cleared or a written one.
	Tint->DefaultValue = FLinearColor(0.5f, 0.25f, 0.f, 1.f);
	UVoxelNormalMetadata* Normal = New<UVoxelNormalMetadata>();

	bool bSuccess = false;
	TArray<FVoxelQueryResult> Results;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::MultiQueryVoxelLayer(bSuccess, Results, World, FVoxelStackLayer(Stack, Height), {FVector(40, 0, 0), FVector(5000, 0, 0)}, {Tint, Normal}, 2.f);
	ASSERT_TRUE(bSuccess);
	ASSERT_EQ(Results.Num(), 2);
	for (const FVoxelQueryResult& Result : Results)
	{
		ASSERT_TRUE(Result.MetadataToValue.Contains(Tint));
		ASSERT_TRUE(Result.MetadataToValue.Contains(Normal));
		// The type is checked before the value is read, for both positions: a colour must come
		// back as one colour and a normal in its encoded form, not as loose channels.
		EXPECT_TRUE(Result.MetadataToValue[Tint].Is<FLinearColor>());
		EXPECT_TRUE(Result.MetadataToValue[Normal].Is<FVoxelOctahedron>());
	}
	// The plane writes (7, 8, 9, 10) and +Z; beyond it each channel keeps its default value.
	EXPECT_EQ(Results[0].MetadataToValue[Tint].Get<FLinearColor>(), FLinearColor(7.f, 8.f, 9.f, 10.f));
	EXPECT_EQ(Results[0].MetadataToValue[Normal].Get<FVoxelOctahedron>(), FVoxelOctahedron({127, 127}));
	EXPECT_EQ(Results[1].MetadataToValue[Tint].Get<FLinearColor>(), FLinearColor(0.5f, 0.25f, 0.f, 1.f));
}

TEST_F(VoxelQueryBlueprintLibraryTest, StampsAtAPositionListTheHeightStampAsAVerticalDistance)
{
	bool bSuccess = false;
	TArray<FVoxelQueryStampResult> Stamps;
	// The query names the Volume layer, but the only stamp sits on Height, so the result must
	// carry the layer the stamp came from.
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelStamps(bSuccess, Stamps, World, FVoxelStackLayer(Stack, Volume), FVector(40, 0, 120));
	ASSERT_TRUE(bSuccess);
	ASSERT_EQ(Stamps.Num(), 1);
	EXPECT_EQ(Stamps[0].Layer.Stack, Stack);
	EXPECT_EQ(Stamps[0].Layer.Layer, Height);
	// No stamp comes before this one, so there is no earlier distance. Afterwards it is 120 - 110
	// = 10, the height turned into a vertical distance.
	EXPECT_TRUE(FMath::IsNaN(Stamps[0].DistanceBeforeStamp));
	EXPECT_FLOAT_EQ(Stamps[0].DistanceAfterStamp, 10.f);
	// The fixture registers the stamp runtime directly, so there is no component to name and no
	// index within one.
	EXPECT_EQ(Stamps[0].StampIndex, -1);
	EXPECT_EQ(Stamps[0].StampComponent, nullptr);
}

TEST_F(VoxelQueryBlueprintLibraryTest, DirectCallsWriteOnlyBeforeTheyReturnAndKeepTheOutcomeInTheFuture)
{
	// Inside a synchronous context the work ends before the call returns: outputs written.
	{
		bool bSuccess = false;
		FVoxelQueryResult Result;
		TVoxelFuture<FVoxelQueryLayerOutcome> Future;
		// The outputs are captured by reference and checked inside the lambda, which proves they
		// were written before the call returned and not merely by the end of the synchronous
		// context.
		FVoxelTaskContext::ExecuteSynchronously([&]
		{
			Future = UVoxelQueryBlueprintLibrary::K2_QueryVoxelLayer(bSuccess, Result, World, FVoxelStackLayer(Stack, Height), FVector(40, 0, 0), {}, 2.f);
			EXPECT_TRUE(Future.IsComplete());
			EXPECT_TRUE(bSuccess);
			EXPECT_FLOAT_EQ(Result.Value, 110.f);
			return FVoxelFuture(Future);
		});
	}

	// Pending on return: the out variables go out of scope before the work completes.
	TVoxelFuture<FVoxelQueryLayerOutcome> Single;
	TVoxelFuture<FVoxelMultiQueryLayerOutcome> Multi;
	TVoxelFuture<FVoxelQueryStampsOutcome> Stamps;
	{
		// The outputs live only in this block while the futures are declared outside it. Work that
		// completes after the block must not write to them, since their storage is gone by then.
		bool bSuccess = true;
		FVoxelQueryResult Result;
		TArray<FVoxelQueryResult> Results;
		TArray<FVoxelQueryStampResult> StampResults;
		Single = UVoxelQueryBlueprintLibrary::K2_QueryVoxelLayer(bSuccess, Result, World, FVoxelStackLayer(Stack, Height), FVector(40, 0, 0), {}, 2.f);
		// The flag began as true, so the call itself cleared it before returning, with the work
		// still pending.
		EXPECT_FALSE(bSuccess);
		Multi = UVoxelQueryBlueprintLibrary::K2_MultiQueryVoxelLayer(bSuccess, Results, World, FVoxelStackLayer(Stack, Volume), {FVector(40, 0, 120)}, {}, 2.f);
		Stamps = UVoxelQueryBlueprintLibrary::K2_QueryVoxelStamps(bSuccess, StampResults, World, FVoxelStackLayer(Stack, Volume), FVector(40, 0, 120));
		ASSERT_FALSE(Single.IsComplete() && Multi.IsComplete() && Stamps.IsComplete()) << "the game-thread part has not run yet";
	}
	// Runs tasks until all three futures are complete. From here on the results can be read only
	// from the futures.
	GVoxelGlobalTaskContext->FlushTasksUntil([&] { return Single.IsComplete() && Multi.IsComplete() && Stamps.IsComplete(); });
	EXPECT_TRUE(Single.GetValueChecked()->bSuccess);
	EXPECT_FLOAT_EQ(Single.GetValueChecked()->Result.Value, 110.f);
	ASSERT_EQ(Multi.GetValueChecked()->Results.Num(), 1);
	EXPECT_FLOAT_EQ(Multi.GetValueChecked()->Results[0].Value, 10.f);
	EXPECT_EQ(Stamps.GetValueChecked()->Results.Num(), 1);
}

TEST_F(VoxelQueryBlueprintLibraryTest, APendingLatentNodeCalledAgainStartsNothing)
{
	// All calls share this info, with the same UUID and callback target. To the latent action
	// manager they are one node fired again while its first action is still pending.
	const FLatentActionInfo Info(0, 1, TEXT(""), World);
	bool bFirst = false;
	FVoxelQueryResult First;
	bool bSecond = false;
	FVoxelQueryResult Second;
	// Neither the 0 of a cleared result nor the 120 this position would give, so any write by the
	// ignored call shows up.
	Second.Value = -7.f;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayerAsync(World, Info, bFirst, First, FVoxelStackLayer(Stack, Height), FVector(40, 0, 0), {}, 2.f, false);
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayerAsync(World, Info, bSecond, Second, FVoxelStackLayer(Stack, Height), FVector(80, 0, 0), {}, 2.f, false);
	EXPECT_EQ(NumLatentActions(), 1);

	bool bThird = false;
	FVoxelQueryResult Third;
	// Only the last argument differs from the ignored call: true lets a second action run beside
	// the pending one, so the count goes up to 2.
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayerAsync(World, Info, bThird, Third, FVoxelStackLayer(Stack, Height), FVector(80, 0, 0), {}, 2.f, true);
	EXPECT_EQ(NumLatentActions(), 2);

	// Tasks are flushed before the latent actions are processed, so finished work can be picked up
	// in the same round. The limit of 10000 rounds, each sleeping about a millisecond, turns an
	// action that never ends into a failed check below and not a hang.
	for (int32 Attempt = 0; Attempt < 10000 && NumLatentActions() > 0; Attempt++)
	{
		FVoxelTaskContext::FlushGameThreadTasks();
		UpdateLatentActions();
		FPlatformProcess::Sleep(0.001f);
	}
	EXPECT_EQ(NumLatentActions(), 0);
	EXPECT_TRUE(bFirst);
	EXPECT_FLOAT_EQ(First.Value, 110.f);
	EXPECT_FALSE(bSecond);
	EXPECT_EQ(Second.Value, -7.f) << "the second call started nothing";
	EXPECT_TRUE(bThird);
	EXPECT_FLOAT_EQ(Third.Value, 120.f);
}
