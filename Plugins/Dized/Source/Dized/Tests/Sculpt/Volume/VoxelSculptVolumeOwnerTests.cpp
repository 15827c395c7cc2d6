// The volume sculpt data owners: edit order, replacing the data, adopting a version, the server's
// old versions and the client's queues.

#include "VoxelVolumeSculptTestUtilities.h"

#include <gtest/gtest.h>
#include <bit>
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelVolumeSculptRegistrations.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "HAL/IConsoleManager.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Engine/World.h"
#include "Render/VoxelDebugDrawer.h"
#include "Startup/DizedConsoleVariables.h"
#include "Stamps/VoxelStampRuntime.h"

using namespace VolumeSculptApplyTest;

namespace
{
	// The manual owners below never run this runtime: their StartApply ignores it and hands back a
	// future the test completes. An edit's result is therefore whatever root the test sets, not
	// something computed from these bounds.
	class FTestModifierRuntime : public FVoxelVolumeModifierRuntime
	{
	public:
		FVoxelBox GetBounds() const override
		{
			return FVoxelBox(FVector(-1.), FVector(1.));
		}
		void Apply(const FVoxelVolumeModifierContext&) const override
		{
		}
	};

	// Instances carry no state that tells them apart, so the tests identify an edit by its index
	// in Started or by its guid.
	struct FTestModifier : FVoxelVolumeModifier
	{
		TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override
		{
			return MakeShared<FTestModifierRuntime>();
		}
	};

	// A root whose near chunks at Keys hold Value everywhere.
	FVoxelBulkPtr MakeRoot(const float Value, const FVoxelBox& Bounds = FVoxelBox(FVector(-1.), FVector(1.)))
	{
		// Runs the real fill on empty data, so the root and its hash follow from Value, and the
		// tests use different values to get different versions. The default box spans -1 to 1 and
		// crosses zero on each axis; with near chunks 8 voxels wide it touches 2 x 2 x 2 = 8 of
		// them.
		return FVoxelBulkPtr::Create(Apply(MakeShared<FVoxelSculptVolumeData>(), MakeContext(false), MakeShared<FFillRuntime>(Bounds, Value)));
	}

	// Turns a root pointer into the type a promise takes. The cast is unchecked, so Ptr must be
	// loaded and must hold a root, as those from MakeRoot do.
	TSharedRef<FVoxelSculptVolumeData> Value(const FVoxelBulkPtr& Ptr)
	{
		return StaticCastSharedRef<FVoxelSculptVolumeData>(Ptr.GetValue().ToSharedRef());
	}

	// The test completes each started application by hand; the context can be withheld.
	template <typename OwnerType>
	class TManualOwner : public OwnerType
	{
	public:
		using OwnerType::OwnerType;

		// One promise per started application, in start order. Mutable because StartApply is
		// const. Index i here and index i in StartedOn belong to the same application.
		mutable TArray<TVoxelPromise<FVoxelSculptVolumeData>> Started;
		// The hash of the data each application was started from, which shows whether an edit was
		// built on the confirmed, the predicted or the previous result.
		mutable TArray<FVoxelBulkHash> StartedOn;
		// When false, MakeSculptContext returns an unset optional, as if no context could be built
		// for the sculpt yet.
		bool bHasContext = true;
		// The clock in seconds that FManualServer returns from GetTime; the other two manual
		// owners do not read it.
		double Now = 0.;

		TOptional<FVoxelVolumeSculptContext> MakeSculptContext() const override
		{
			if (!bHasContext)
			{
				return {};
			}
			return MakeContext(false);
		}
		TVoxelFuture<FVoxelSculptVolumeData> StartApply(const FVoxelBulkPtr& Base, const TSharedRef<FVoxelBulkLoader>&, const FVoxelVolumeSculptContext&, const TSharedRef<FVoxelVolumeModifierRuntime>&) const override
		{
			// The promise is stored before its future is taken, so the application stays pending
			// until the test calls Set on that entry. The number of entries also tells how many
			// applications the owner has begun.
			Started.Emplace();
			StartedOn.Add(Base.GetHash());
			return Started.Last().GetFuture();
		}
	};

	class FManualServer : public TManualOwner<FVoxelSculptVolumeServerOwner>
	{
	public:
		using TManualOwner::TManualOwner;
		// Replaces the real clock, so a test can put a kept version exactly on the edge of its
		// lifetime without waiting.
		double GetTime() const override
		{
			return Now;
		}
	};

	class FManualClient : public TManualOwner<FVoxelSculptVolumeClientOwner>
	{
	public:
		using TManualOwner::TManualOwner;
		// ServerMessage sends no serialized modifier, so the bytes are ignored and each server
		// edit becomes a test modifier.
		TSharedPtr<const FVoxelVolumeModifier> ReadModifier(const TArray<uint8>&) const override
		{
			return MakeShared<FTestModifier>();
		}
	};

	using FManualLocal = TManualOwner<FVoxelSculptVolumeLocalOwner>;

	// The actor is created outside a world. That is enough for the manual owners, whose context
	// comes from the test; the tests that need layers, transforms or debug drawing spawn theirs in
	// a world.
	AVoxelSculptVolume* NewSculpt()
	{
		return NewObject<AVoxelSculptVolume>();
	}

	// Builds a server edit by hand. Guid links it to a client prediction, or to none when it is
	// new, and NewHash is the result the server claims, which the client checks its own result
	// against.
	TSharedRef<FVoxelSculptVolumeClientOwner::FPendingServerModifier> ServerMessage(const FGuid& Guid, const FVoxelBulkHash& NewHash)
	{
		return MakeShared<FVoxelSculptVolumeClientOwner::FPendingServerModifier>(FVoxelSculptVolumeClientOwner::FPendingServerModifier{Guid, {}, {}, NewHash});
	}
}

TEST(VoxelSculptVolumeOwnerTest, ASecondEditStartsOnTheFirstOnesResult)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualLocal> Owner = FVoxelSculptVolumeDataOwner::Create<FManualLocal>(FVoxelObjectPtr(Actor));
	const FVoxelBulkPtr First = MakeRoot(1.f);

	const FVoxelFuture A = Owner->ApplyModifier(MakeShared<FTestModifier>());
	// Requested while the first is still pending, so it has to wait in the queue instead of
	// starting on the same base.
	const FVoxelFuture B = Owner->ApplyModifier(MakeShared<FTestModifier>());
	ASSERT_EQ(Owner->Started.Num(), 1) << "one application at a time";

	Owner->Started[0].Set(Value(First));
	PumpGameThread();
	EXPECT_TRUE(A.IsComplete());
	// Adopting the first result only starts the second edit; its future completes with its own
	// result.
	EXPECT_FALSE(B.IsComplete());
	EXPECT_EQ(Owner->Data.GetHash(), First.GetHash());
	ASSERT_EQ(Owner->Started.Num(), 2);
	EXPECT_EQ(Owner->StartedOn[1], First.GetHash()) << "the second works on the first's result";

	Owner->Started[1].Set(Value(MakeRoot(2.f)));
	PumpGameThread();
	EXPECT_TRUE(B.IsComplete());
}

TEST(VoxelSculptVolumeOwnerTest, SetSculptDataKeepsTheQueueOnlyForTheSameDataAndLoader)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualLocal> Owner = FVoxelSculptVolumeDataOwner::Create<FManualLocal>(FVoxelObjectPtr(Actor));
	const FVoxelFuture Running = Owner->ApplyModifier(MakeShared<FTestModifier>());
	// The first edit is already out of the queue and running, so only this one counts in Queue.
	const FVoxelFuture Queued = Owner->ApplyModifier(MakeShared<FTestModifier>());

	Owner->SetSculptData(Owner->Data, Owner->Loader);
	EXPECT_FALSE(Running.IsComplete()) << "same data, same loader: nothing happens";
	EXPECT_EQ(Owner->Queue.Num(), 1);

	// The same data through another loader is a replacement too.
	Owner->SetSculptData(Owner->Data, MakeShared<FVoxelEmptyBulkLoader>());
	// Both the running and the queued edit complete although neither was applied, so a caller
	// waiting on a dropped edit is not left hanging.
	EXPECT_TRUE(Running.IsComplete());
	EXPECT_TRUE(Queued.IsComplete());
	EXPECT_EQ(Owner->Queue.Num(), 0);

	const FVoxelBulkPtr Before = Owner->Data;
	// The dropped application finishes late. Its promise still exists, so this checks that the
	// owner ignores a result from before the replacement.
	Owner->Started[0].Set(Value(MakeRoot(1.f)));
	PumpGameThread();
	EXPECT_EQ(Owner->Data.GetHash(), Before.GetHash()) << "a dropped result is never adopted";
	// Still one: the queued edit was dropped as well and did not start on the new data.
	EXPECT_EQ(Owner->Started.Num(), 1);
}

TEST(VoxelSculptVolumeOwnerTest, AnEditWithoutContextCompletesUnappliedWithTheLayerMessage)
{
	// A sculpt in a world whose stamp has no layer: the layer checks fail at the edit's turn.
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	AVoxelSculptVolume* Actor = World->SpawnActor<AVoxelSculptVolume>();
	ASSERT_TRUE(Actor && Actor->SculptDataOwner);
	const FVoxelBulkHash Before = Actor->SculptDataOwner->Data.GetHash();

	// The default stamp names the default layer, which no voxel world of this world lists.
	FVoxelVolumeSculptStamp* Stamp = Actor->GetStamp().GetSculptStamp();
	ASSERT_TRUE(Stamp && Stamp->Layer);
	const TSharedRef<FVoxelSphereVolumeModifier> Sphere = MakeShared<FVoxelSphereVolumeModifier>();
	Sphere->Radius = 100.f;
	// The order matters: the first pass needs the default layer, and the second clears it for the
	// rest of the test.
	for (const bool bWithLayer : {true, false})
	{
		if (!bWithLayer)
		{
			Stamp->Layer = nullptr;
		}
		FMessageLog Log;
		const FVoxelFuture Done = Actor->SculptDataOwner->ApplyModifier(Sphere);
		// Checked without pumping: the edit fails inside ApplyModifier and its future is complete
		// on return.
		EXPECT_TRUE(Done.IsComplete());
		EXPECT_TRUE(Log.Contains(bWithLayer
			? TEXT("Cannot sculpt: Failed to find a Dized World with a compatible stack.")
			: TEXT("Cannot sculpt: Stamp has no layer assigned")));
		EXPECT_EQ(Actor->SculptDataOwner->Data.GetHash(), Before);
	}

	// Intersect needs no layer: its context sees void below.
	Stamp->BlendMode = EVoxelVolumeBlendMode::Intersect;
	// The loop left Layer null, so getting a context here proves that this blend mode skips the
	// layer checks.
	FMessageLog IntersectLog;
	const TOptional<FVoxelVolumeSculptContext> Context = Actor->GetSculptContext();
	ASSERT_TRUE(Context.IsSet());
	EXPECT_EQ(IntersectLog.Messages.Num(), 0);
	Context->PreviousProvider->GetPreviousDistances(FIntVector(3, -1, 0), [](const TConstArrayView<float> Distances)
	{
		// One chunk of previous distances, 8 x 8 x 8 = 512 values.
		ASSERT_EQ(Distances.Num(), 512);
		// The bits are compared because a NaN is unequal to everything, itself included, so
		// comparing floats could not recognize it.
		for (const float Distance : Distances)
		{
			// Void, not any NaN: all 32 bits set.
			EXPECT_EQ(std::bit_cast<uint32>(Distance), 0xffffffffu);
		}
	});
	EXPECT_NEAR(FVoxelVolumeSculptContextUtilities::GetScale(Context->VoxelToWorld), 100., 1e-9) << "the stamp's Scale";

	World->DestroyWorld(false);
	FVoxelTaskContext::FlushGameThreadTasks();
}

TEST(VoxelSculptVolumeOwnerTest, ContextFollowsStackOverrideAndKeepsItsCacheUntilTheSculptMoves)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	AVoxelSculptVolume* Actor = World->SpawnActor<AVoxelSculptVolume>();
	FVoxelVolumeSculptStamp* Stamp = Actor->GetStamp().GetSculptStamp();
	ASSERT_TRUE(Stamp && Stamp->Layer);

	// An override stack without the stamp's layer fails, whatever the worlds hold.
	Stamp->Layer = NewObject<UVoxelVolumeLayer>();
	// The new stack lists no layers yet, so the lookup must fail even though the layer itself is
	// valid.
	Stamp->StackOverride = NewObject<UVoxelLayerStack>();
	{
		FMessageLog Log;
		EXPECT_FALSE(Actor->GetSculptContext().IsSet());
		EXPECT_TRUE(Log.Contains(TEXT("Cannot sculpt: Failed to find a matching layer in StackOverride.")));
	}

	// The same layer object that the stamp names; adding it is the only change between the failing
	// and the working lookup.
	Stamp->StackOverride->VolumeLayers.Add(Stamp->Layer);
	ASSERT_TRUE(Actor->GetSculptContext().IsSet());
	const TSharedPtr<FVoxelVolumeSculptPreviousCache> First = Actor->PreviousCache;
	ASSERT_TRUE(First);
	ASSERT_TRUE(Actor->GetSculptContext().IsSet());
	// Compares pointers, so a new cache with equal content would fail here.
	EXPECT_EQ(Actor->PreviousCache, First) << "same transform: the cache is reused";

	Actor->SetActorLocation(FVector(100., 0., 0.));
	const TOptional<FVoxelVolumeSculptContext> Moved = Actor->GetSculptContext();
	ASSERT_TRUE(Moved.IsSet());
	EXPECT_NE(Actor->PreviousCache, First) << "a moved sculpt starts an empty cache";
	EXPECT_EQ(Moved->VoxelToWorld.GetOrigin(), FVector(100., 0., 0.));

	Actor->ClearCache();
	EXPECT_FALSE(Actor->PreviousCache);

	World->DestroyWorld(false);
	FVoxelTaskContext::FlushGameThreadTasks();
}

TEST(VoxelSculptVolumeOwnerTest, AdoptingAVersionInvalidatesTheChangedBoxes)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	ASSERT_TRUE(Actor->Dependency && Actor->SculptDataOwner);
	EXPECT_EQ(Actor->Dependency->GetName(), FString(TEXT("VoxelSculptVolume")));

	// One reader of a box the edit changes, one far from it.
	const auto Track = [&](const FVoxelBox& Box)
	{
		// Each tracker stands for a reader that depended on the sculpt inside Box only.
		FVoxelDependencyCollector Collector(FName(TEXT("Test")));
		Collector.AddDependency(*Actor->Dependency, Box);
		return Collector.Finalize(nullptr, {});
	};
	const TSharedRef<FVoxelDependencyTracker> Near = Track(FVoxelBox(FVector(-2.), FVector(2.)));
	// Well outside the changed chunks, which reach from -8 to 8, so an edit that invalidated
	// everything would be caught here.
	const TSharedRef<FVoxelDependencyTracker> Far = Track(FVoxelBox(FVector(1000.), FVector(1010.)));

	Actor->SculptDataOwner->SetData(MakeRoot(-1.f));
	EXPECT_TRUE(Near->IsInvalidated());
	EXPECT_FALSE(Far->IsInvalidated());
}

TEST(VoxelSculptVolumeOwnerTest, ServerKeepsAReplacedVersionForStrictlyMoreThanTheDuration)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualServer> Server = FVoxelSculptVolumeDataOwner::Create<FManualServer>(FVoxelObjectPtr(Actor));
	IConsoleVariable* Duration = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.volume.sculpt.OldBulkDataDuration"));
	ASSERT_TRUE(Duration);
	// The times below rest on this default: the version is replaced at 10, so at 70 it is exactly
	// 60 seconds old and at 70.001 just over.
	EXPECT_FLOAT_EQ(GVoxelVolumeSculptOldBulkDataDuration, 60.f);

	const FVoxelBulkPtr Initial = Server->Data;
	// Set before the replacement, since the age of the old version is counted from this moment.
	Server->Now = 10.;
	Server->SetSculptData(MakeRoot(1.f), Server->Loader);
	ASSERT_TRUE(Server->OldDatas.Contains(Initial.GetHash()));
	EXPECT_EQ(Server->FindData(Initial.GetHash()).GetHash(), Initial.GetHash());

	// The same hash again adds nothing.
	Server->SetData(Server->Data);
	EXPECT_EQ(Server->OldDatas.Num(), 1);

	Server->Now = 70.;
	// Expired versions are removed in Tick, so moving the clock alone drops nothing.
	Server->Tick();
	EXPECT_TRUE(Server->OldDatas.Contains(Initial.GetHash())) << "exactly the duration: kept";
	Server->Now = 70.001;
	Server->Tick();
	EXPECT_FALSE(Server->OldDatas.Contains(Initial.GetHash()));
	// An expired hash gives a null pointer, not the current data.
	EXPECT_TRUE(Server->FindData(Initial.GetHash()).IsNull());
}

TEST(VoxelSculptVolumeOwnerTest, ServerWaitsForAContextInsteadOfDroppingAnEdit)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualServer> Server = FVoxelSculptVolumeDataOwner::Create<FManualServer>(FVoxelObjectPtr(Actor));
	Server->bHasContext = false;
	const FVoxelFuture Done = Server->ApplyModifier(MakeShared<FTestModifier>());
	Server->Tick();
	EXPECT_FALSE(Done.IsComplete());
	EXPECT_EQ(Server->Queue.Num(), 1);

	Server->bHasContext = true;
	// The waiting edit is picked up by Tick once a context exists; ApplyModifier is not called
	// again, and the original future completes with the result.
	Server->Tick();
	ASSERT_EQ(Server->Started.Num(), 1);
	Server->Started[0].Set(Value(MakeRoot(3.f)));
	PumpGameThread();
	EXPECT_TRUE(Done.IsComplete());
}

TEST(VoxelSculptVolumeOwnerTest, ClientRefusesSetSculptData)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualClient> Client = FVoxelSculptVolumeDataOwner::Create<FManualClient>(FVoxelObjectPtr(Actor));
	const FVoxelBulkPtr Shown = MakeRoot(1.f);
	Client->OnInitialLoad(Shown);

	FMessageLog Log;
	Client->SetSculptData(MakeRoot(2.f), MakeShared<FVoxelEmptyBulkLoader>());
	EXPECT_TRUE(Log.Contains(TEXT("Cannot use SetSculptData on a client")));
	// The refusal is more than a message: the data the server sent stays in place.
	EXPECT_EQ(Client->Data.GetHash(), Shown.GetHash());
}

TEST(VoxelSculptVolumeOwnerTest, ClientQueuesServerEditsAndReportsADifferentResult)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualClient> Client = FVoxelSculptVolumeDataOwner::Create<FManualClient>(FVoxelObjectPtr(Actor));
	Client->OnInitialLoad(MakeRoot(1.f));

	// No context: the server edit waits instead of being dropped.
	Client->bHasContext = false;
	const FVoxelBulkPtr ServerResult = MakeRoot(2.f);
	// A new guid matches no prediction, so the client has to compute this edit itself.
	Client->OnServerApplyModifier(ServerMessage(FGuid::NewGuid(), ServerResult.GetHash()));
	EXPECT_EQ(Client->PendingServerModifiers.Num(), 1);
	EXPECT_EQ(Client->Started.Num(), 0);

	Client->bHasContext = true;
	// Retries the waiting edit now that a context exists. It leaves PendingServerModifiers as its
	// application starts, not when it finishes.
	Client->ProcessAll();
	ASSERT_EQ(Client->Started.Num(), 1);
	EXPECT_EQ(Client->PendingServerModifiers.Num(), 0);

	// Here the edit gives something else than the server announced.
	FMessageLog Log;
	// The server announced the hash of the root filled with 2 and the client gets the one filled
	// with 5, so the hashes differ and the divergence is logged.
	Client->Started[0].Set(Value(MakeRoot(5.f)));
	PumpGameThread();
	EXPECT_TRUE(Log.Contains(TEXT("diverged from the server")));
}

TEST(VoxelSculptVolumeOwnerTest, ClientAdoptsAnExactPredictionAndKeepsPredictionsOverNewData)
{
	AVoxelSculptVolume* Actor = NewSculpt();
	const TSharedRef<FManualClient> Client = FVoxelSculptVolumeDataOwner::Create<FManualClient>(FVoxelObjectPtr(Actor));
	Client->OnInitialLoad(MakeRoot(1.f));

	const FVoxelFuture Own = Client->ApplyModifier(MakeShared<FTestModifier>());
	ASSERT_EQ(Client->Started.Num(), 1);
	const FVoxelBulkPtr Predicted = MakeRoot(2.f);
	Client->Started[0].Set(Value(Predicted));
	PumpGameThread();
	// The caller's future completes with the local prediction, before any word from the server.
	EXPECT_TRUE(Own.IsComplete());
	ASSERT_EQ(Client->PredictedStates.Num(), 1);
	EXPECT_EQ(Client->Data.GetHash(), Predicted.GetHash()) << "the prediction is shown";

	// The server confirms it by hash: adopted, nothing recomputed.
	Client->OnServerApplyModifier(ServerMessage(Client->PredictedStates[0].Guid, Predicted.GetHash()));
	// Still the one application that made the prediction: equal hashes let the client take it over
	// as confirmed data.
	EXPECT_EQ(Client->Started.Num(), 1);
	EXPECT_EQ(Client->ConfirmedData.GetHash(), Predicted.GetHash());
	EXPECT_EQ(Client->PredictedStates.Num(), 0);

	// A second prediction, sent just before the server replaces the whole data: it stays, shown,
	// since the server may still apply it.
	(void)Client->ApplyModifier(MakeShared<FTestModifier>());
	ASSERT_TRUE(Client->LocalApply);
	// Read while the application runs, because LocalApply holds the guid only until the result
	// moves to PredictedStates.
	const FGuid InFlight = Client->LocalApply->Guid;
	const FVoxelBulkPtr SecondPrediction = MakeRoot(3.f);
	Client->Started[1].Set(Value(SecondPrediction));
	PumpGameThread();
	ASSERT_EQ(Client->PredictedStates.Num(), 1);
	EXPECT_EQ(Client->PredictedStates[0].Guid, InFlight);
	const FVoxelBulkPtr Replaced = MakeRoot(4.f);
	Client->OnServerSetSculptData(Replaced);
	EXPECT_EQ(Client->ConfirmedData.GetHash(), Replaced.GetHash());
	ASSERT_EQ(Client->PredictedStates.Num(), 1);
	// Confirmed and shown data differ here: the confirmed root is the replacement, while the shown
	// one is still the prediction made on the older data.
	EXPECT_EQ(Client->Data.GetHash(), SecondPrediction.GetHash());

	// The server applies it on the new data: the client applies it there too and ends on the
	// server's result.
	const FVoxelBulkPtr ServerResult = MakeRoot(5.f);
	Client->OnServerApplyModifier(ServerMessage(InFlight, ServerResult.GetHash()));
	ASSERT_EQ(Client->Started.Num(), 3);
	// The guid matches the prediction but the hash does not (5 announced, 3 predicted), so the
	// edit is applied again. It must start from the confirmed replacement, not from the shown
	// prediction, to reach the server's result.
	EXPECT_EQ(Client->StartedOn[2], Replaced.GetHash());
	Client->Started[2].Set(Value(ServerResult));
	PumpGameThread();
	// The server has now answered this edit, so its prediction goes and the shown data follows the
	// confirmed data again.
	EXPECT_TRUE(Client->PredictedStates.IsEmpty());
	EXPECT_EQ(Client->ConfirmedData.GetHash(), ServerResult.GetHash());
	EXPECT_EQ(Client->Data.GetHash(), ServerResult.GetHash());
}

TEST(VoxelSculptVolumeOwnerTest, ShowInvalidationsDrawsTheChangedBoxesInTheSculptsFrame)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	AVoxelSculptVolume* Actor = World->SpawnActor<AVoxelSculptVolume>();
	ASSERT_TRUE(Actor && Actor->SculptDataOwner && Actor->GetComponent());
	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Actor->GetComponent()->GetStamp());
	ASSERT_TRUE(Runtime) << "the placed sculpt's stamp has a runtime";

	// Lines the world's debug drawing received since the last call, with their largest coordinate.
	const auto TakeLines = [&](float& OutMax)
	{
		TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches;
		FVoxelDebugDrawerWorldManager::Get(FVoxelObjectPtr(World))->GetOwnQueue()->GatherAndExpire(Batches, FPlatformTime::Seconds());
		int32 Lines = 0;
		// With no lines the maximum stays at minus infinity, so it only means something when the
		// returned count is above zero.
		OutMax = -INFINITY;
		for (const TSharedRef<const FVoxelDebugDrawBatch>& Batch : Batches)
		{
			EXPECT_TRUE(Batch->bOffsetByWorldOrigin);
			for (const FVoxelDebugLine& Line : Batch->Lines)
			{
				EXPECT_EQ(Line.R, 255);
				EXPECT_EQ(Line.G, 0);
				EXPECT_EQ(Line.B, 0);
				OutMax = FMath::Max3(OutMax, FMath::Max3(Line.StartX, Line.StartY, Line.StartZ), FMath::Max3(Line.EndX, Line.EndY, Line.EndZ));
				Lines++;
			}
		}
		return Lines;
	};
	float Max = 0.f;
	// Takes whatever spawning the actor may have drawn, so the counts below cover only the SetData
	// calls.
	TakeLines(Max);

	// Off: nothing drawn.
	Actor->SculptDataOwner->SetData(MakeRoot(-1.f));
	EXPECT_EQ(TakeLines(Max), 0);

	// On: one box per changed near chunk (8 of them, [-8, 8) data voxels), 12 edges each, in
	// world units: the stamp's Scale of 100 per data voxel.
	GVoxelShowInvalidations = true;
	// Must differ from the -1 set before; the same root again would change no chunk and draw no
	// box.
	Actor->SculptDataOwner->SetData(MakeRoot(-3.f));
	// The flag is global, so it is cleared right after the one call that needs it and before the
	// checks.
	GVoxelShowInvalidations = false;
	EXPECT_EQ(TakeLines(Max), 8 * 12);
	// The boxes end at data voxel 8, and 8 x 100 = 800 world units.
	EXPECT_NEAR(Max, 800.f, 1e-3f);

	World->DestroyWorld(false);
	// Runs game thread tasks still queued after the world is destroyed, so they do not carry over
	// into the next test.
	FVoxelTaskContext::FlushGameThreadTasks();
}
