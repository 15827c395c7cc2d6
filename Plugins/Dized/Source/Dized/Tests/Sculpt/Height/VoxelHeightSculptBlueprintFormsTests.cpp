// The height sculpt Blueprint library's failure paths, its latent forms, saves made after the
// call returns, and synchronous edits that the sculpt keeps pending.

#include "Sculpt/VoxelSculptLibraryTestTarget.h"
#include "Sculpt/SculptHeightActorTestUtilities.h"
#include "Sculpt/VoxelSculptBlueprintCalls.h"
#include "Sculpt/Height/VoxelHeightSculptBlueprintLibrary.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Engine/World.h"
#include "TestGameThread.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	using FLibrary = UVoxelHeightSculptBlueprintLibrary;
	using FBlueprintOnly = UVoxelHeightSculptBlueprintLibrary_BlueprintOnly;
	using SculptHeightTest::FMessageLog;

	// Each test gets its own world, sculpt actor and latent target. Nothing ticks the world, so
	// latent nodes advance only when a test calls PollLatentActions.
	class FHeightSculptLibraryFormsTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AVoxelSculptHeight* Sculpt = nullptr;
		UVoxelSculptLibraryTestTarget* Target = nullptr;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Sculpt = World->SpawnActor<AVoxelSculptHeight>();
			ASSERT_TRUE(Sculpt && Sculpt->Runtime);
			Target = NewObject<UVoxelSculptLibraryTestTarget>();
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Runs what is still queued for the game thread once the world is destroyed, so that
			// no task leaks into the next test.
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		void PollLatentActions() const
		{
			// A null object means the pending actions of all objects are processed.
			World->GetLatentActionManager().ProcessLatentActions(nullptr, 0.f);
		}
		// A client whose sculpt has not arrived from the server: it keeps every edit queued.
		void MakeClientBeforeInitialLoad() const
		{
			// Replaces the runtime the actor was spawned with. Casting Sculpt->Runtime to the
			// client type is valid only after this call.
			Sculpt->Runtime = FVoxelSculptHeightClient::Create(*Sculpt);
		}
	};
}

TEST_F(FHeightSculptLibraryFormsTest, ANullGraphIsTheOnlyThingReported)
{
	FMessageLog Log;
	EXPECT_FALSE(FLibrary::ApplySculptGraph(nullptr, FVector2D::ZeroVector, 100.f, FVoxelHeightSculptGraphWrapper()).IsValid());
	// Exactly one message: the null graph must not set off further reports.
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_EQ(Log.Messages[0], TEXT("Invalid sculpt graph"));
}

TEST_F(FHeightSculptLibraryFormsTest, ANullActorIsReportedAndItsLatentNodeFiresAtTheNextPoll)
{
	{
		// The inner scope limits this log to the three direct calls, so the latent node below adds
		// nothing to the count.
		FMessageLog Log;
		EXPECT_FALSE(FLibrary::SculptHeight(nullptr, FVector2D::ZeroVector, 100.f, 1.f, EVoxelSculptMode::Add, FVoxelToolBrush()).IsValid());
		FLibrary::ClearSculptCache(nullptr);
		FLibrary::SetSculptAsset(nullptr, nullptr);
		EXPECT_EQ(Log.Messages.FilterByPredicate([](const FString& Message) { return Message == TEXT("SculptActor is invalid"); }).Num(), 3);
	}
	FBlueprintOnly::SculptHeightAsync(World, Target->MakeInfo(1), nullptr, FVector2D::ZeroVector, 100.f, 1.f, EVoxelSculptMode::Add, FVoxelToolBrush());
	// The output must not fire inside the call itself. It fires at the next poll even though the
	// actor is null, so the Blueprint chain continues instead of hanging.
	EXPECT_EQ(Target->NumFired, 0);
	PollLatentActions();
	EXPECT_EQ(Target->NumFired, 1);
}

TEST_F(FHeightSculptLibraryFormsTest, APendingSaveNeverWritesTheCallersVariable)
{
	// Declared outside the block so that it outlives Save. A save finishing late must go into the
	// future, because the variable passed by reference is gone by then.
	TVoxelFuture<FVoxelHeightSculptSave> Pending;
	{
		FVoxelHeightSculptSave Save;
		Pending = FLibrary::K2_GetSave(Save, Sculpt, true);
		// A save done before the call returns is written at once and no future is handed out.
		EXPECT_EQ(FLibrary::IsValidSave(Save), !Pending.IsValid());
	}
	// Whether the save is already done when the call returns depends on timing, so both outcomes
	// are accepted.
	if (Pending.IsValid())
	{
		ASSERT_TRUE(SculptHeightTest::PumpUntilComplete(Pending));
		EXPECT_TRUE(FLibrary::IsValidSave(*Pending.GetValueChecked())) << "the future owns the save";
	}

	FVoxelHeightSculptSave Save;
	// The latent form does write to the caller's variable, so Save has to stay alive until the
	// output has fired.
	FBlueprintOnly::GetSaveAsync(World, Target->MakeInfo(2), Save, Sculpt, true);
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		// Flushing before polling lets a finished save reach the game thread first, so the same
		// pass can fire the output.
		FVoxelTaskContext::FlushGameThreadTasks();
		PollLatentActions();
		return Target->NumFired > 0;
	}));
	EXPECT_TRUE(FLibrary::IsValidSave(Save)) << "written before the output fired";
	EXPECT_TRUE(FLibrary::IsCompressedSave(Save));
}

TEST_F(FHeightSculptLibraryFormsTest, APendingLatentNodeCalledAgainStartsNothing)
{
	MakeClientBeforeInitialLoad();
	FBlueprintOnly::SmoothAsync(World, Target->MakeInfo(5), Sculpt, FVector2D::ZeroVector, 100.f, 1.f, FVoxelToolBrush(), false);
	// Same target and same id as the call before, which is how the latent action manager
	// recognises a node that is still pending.
	FBlueprintOnly::SmoothAsync(World, Target->MakeInfo(5), Sculpt, FVector2D::ZeroVector, 100.f, 1.f, FVoxelToolBrush(), false);
	const FVoxelSculptHeightClient& Client = static_cast<const FVoxelSculptHeightClient&>(*Sculpt->Runtime);
	EXPECT_EQ(Client.QueuedEdits.Num(), 1) << "the second call queued nothing";
	PollLatentActions();
	EXPECT_EQ(Target->NumFired, 0) << "the edit waits for the server's data";
	// One action is registered, not two, and it stays registered after the poll because its edit
	// has not completed.
	EXPECT_EQ(World->GetLatentActionManager().GetNumActions(), 1);
}

TEST_F(FHeightSculptLibraryFormsTest, ASynchronousEditThatStaysPendingReturnsReported)
{
	MakeClientBeforeInitialLoad();
	FMessageLog Log;
	// Captured by reference so the edit can still be inspected after the synchronous call has
	// given up on it.
	FVoxelFuture Edit;
	EXPECT_FALSE(VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptHeight"), Sculpt, [&]
	{
		Edit = FLibrary::SculptHeight(Sculpt, FVector2D::ZeroVector, 100.f, 1.f, EVoxelSculptMode::Add, FVoxelToolBrush());
		return Edit;
	}, 0.05));
	// Running out of time ends the wait only. The edit is not cancelled and remains in the
	// client's queue.
	EXPECT_FALSE(Edit.IsComplete()) << "still queued";
	EXPECT_TRUE(Log.Contains(TEXT("SculptHeight is still pending after 0.05 seconds")));

	// A completed edit reports nothing.
	FMessageLog Quiet;
	// A default-constructed future counts as complete, so the call succeeds without waiting.
	EXPECT_TRUE(VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("Nothing"), Sculpt, [] { return FVoxelFuture(); }, 0.05));
	EXPECT_TRUE(Quiet.Messages.IsEmpty());
}
