/*
 * Tests the camera position lookup, the freeze switch that holds it still, the tick that reports a
 * frozen camera, and a console command that toggles named events. An unfrozen lookup records the
 * world's view, and a lookup made while frozen returns that record, so the order of lookups,
 * camera moves and freezing decides the expected values. The freeze switch, the engine pointer and
 * the debug-draw world are shared by the whole process, so they are put back at the end.
 */
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "HAL/IConsoleManager.h"
#include "Stats/Stats.h"
#include "Render/VoxelDebugDrawer.h"
#include "Utilities/VoxelCameraUtilities.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Startup/VoxelCoreGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelCameraTest : public testing::Test
	{
	protected:
		UWorld* MakeWorldWithCamera(const FVector& Location, EWorldType::Type Type = EWorldType::Game)
		{
			UWorld* World = UWorld::CreateWorld(Type, false);
			APlayerController* Player = World->SpawnActor<APlayerController>();
			// A manager is spawned when the controller has not brought one along, since the next
			// step writes its location.
			if (!Player->PlayerCameraManager)
			{
				Player->PlayerCameraManager = World->SpawnActor<APlayerCameraManager>();
			}
			Player->PlayerCameraManager->CameraLocation = Location;
			// TearDown destroys the worlds listed here.
			Worlds.Add(World);
			return World;
		}
		static APlayerCameraManager* Camera(UWorld* World)
		{
			// Needs a world that has a player controller, as those from MakeWorldWithCamera do.
			return World->GetPlayerControllers()[0]->PlayerCameraManager;
		}
		void TearDown() override
		{
			// gtest runs TearDown even after a failed ASSERT in the test body, so the frozen state
			// does not carry over into the next test.
			FreezeCamera(false);
			for (UWorld* World : Worlds)
			{
				World->DestroyWorld(false);
			}
		}
		static void FreezeCamera(const bool bFrozen)
		{
			IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeCamera"))->Set(bFrozen);
		}

		TArray<UWorld*> Worlds;
	};
}

TEST_F(VoxelCameraTest, FrozenCameraKeepsEachWorldsLastReportedView)
{
	UWorld* World = MakeWorldWithCamera(FVector(1, 2, 3));
	// This lookup is what records 1, 2, 3 for the frozen phase. An unset result would read as the
	// zero vector and fail, since no expected position is zero.
	EXPECT_EQ(FVoxelUtilities::GetCameraPosition(World).Get(FVector::ZeroVector), FVector(1, 2, 3));

	FreezeCamera(true);
	EXPECT_TRUE(GVoxelFreezeCamera.load());
	Camera(World)->CameraLocation = FVector(9, 9, 9);
	EXPECT_EQ(FVoxelUtilities::GetCameraPosition(World).Get(FVector::ZeroVector), FVector(1, 2, 3));

	// First seen while frozen: the live camera once, then frozen there.
	UWorld* Other = MakeWorldWithCamera(FVector(4, 5, 6));
	EXPECT_EQ(FVoxelUtilities::GetCameraPosition(Other).Get(FVector::ZeroVector), FVector(4, 5, 6));
	Camera(Other)->CameraLocation = FVector(7, 7, 7);
	EXPECT_EQ(FVoxelUtilities::GetCameraPosition(Other).Get(FVector::ZeroVector), FVector(4, 5, 6));

	FreezeCamera(false);
	// Unfreezing goes back to the live camera, which moved to 9, 9, 9 during the freeze.
	EXPECT_EQ(FVoxelUtilities::GetCameraPosition(World).Get(FVector::ZeroVector), FVector(9, 9, 9));
}

TEST_F(VoxelCameraTest, NoCameraForServersEditorWorldsAndWorldsWithoutPlayers)
{
	EXPECT_FALSE(FVoxelUtilities::GetCameraPosition(nullptr).IsSet());
	// The server world has a player and a camera, so the net mode alone explains the unset
	// position. The editor world below likewise differs by its type alone.
	UWorld* Server = MakeWorldWithCamera(FVector(1, 0, 0));
	Server->SetNetMode(NM_DedicatedServer);
	EXPECT_FALSE(FVoxelUtilities::GetCameraPosition(Server).IsSet());
	EXPECT_FALSE(FVoxelUtilities::GetCameraPosition(MakeWorldWithCamera(FVector(1, 0, 0), EWorldType::Editor)).IsSet());
	UWorld* Empty = UWorld::CreateWorld(EWorldType::Game, false);
	// Created without the helper so that it has no player, and therefore registered for TearDown
	// by hand.
	Worlds.Add(Empty);
	EXPECT_FALSE(FVoxelUtilities::GetCameraPosition(Empty).IsSet());
}

TEST_F(VoxelCameraTest, FrozenCameraTickShowsItsMessageAndDrawsThePoint)
{
	UEngine* const PreviousEngine = GEngine;
	GEngine = NewObject<UEngine>();
	GEngine->Init();
	// This world comes from the temporary engine and is not added to Worlds.
	UWorld* World = GEngine->GetCurrentPlayWorld();
	ASSERT_TRUE(World);
	APlayerController* Player = World->SpawnActor<APlayerController>();
	if (!Player->PlayerCameraManager)
	{
		Player->PlayerCameraManager = World->SpawnActor<APlayerCameraManager>();
	}
	Player->PlayerCameraManager->CameraLocation = FVector(1.5, -2, 1000);
	// Looks up the view while unfrozen; the message and the drawn point later report this
	// position.
	ASSERT_TRUE(FVoxelUtilities::GetCameraPosition(World).IsSet());
	FVoxelDebugDrawWorld::Set(World);
	const TSharedPtr<FVoxelDebugDrawerWorldManager> Manager = FVoxelDebugDrawerWorldManager::Get(World);
	ASSERT_TRUE(Manager);

	// Control run: while unfrozen, a tick must neither queue a point nor show the message.
	FVoxelConsoleVariableHelper::CallOnTick();
	EXPECT_TRUE(Manager->GetOwnQueue()->IsEmpty());
	EXPECT_FALSE(GEngine->FindOnScreenDebugMessage(0x566F78656C43616DULL));

	FreezeCamera(true);
	// Ticking twice shows how the outputs differ: the message is found under one key, while the
	// points add up to two batches.
	FVoxelConsoleVariableHelper::CallOnTick();
	FVoxelConsoleVariableHelper::CallOnTick();
	const UEngine::FOnScreenMessage* Message = GEngine->FindOnScreenDebugMessage(0x566F78656C43616DULL);
	ASSERT_TRUE(Message);
	EXPECT_EQ(Message->Message, FString(TEXT("Dized Camera is frozen at X=1.500 Y=-2.000 Z=1000.000")));
	EXPECT_EQ(Message->Color, FColor::Red);
	// One point of size 10 per tick.
	TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches;
	Manager->GetOwnQueue()->GatherAndExpire(Batches, 0.0);
	ASSERT_EQ(Batches.Num(), 2);
	ASSERT_EQ(Batches[0]->Points.Num(), 1);
	EXPECT_EQ(Batches[0]->Points[0].Size, 10);
	EXPECT_EQ(Batches[0]->Points[0].Z, 1000.f);

	FreezeCamera(false);
	Manager->GetOwnQueue()->Clear();
	FVoxelDebugDrawWorld::Set(FVoxelObjectPtr());
	// PreExit has to run on the temporary engine, so the old pointer comes back last.
	GEngine->PreExit();
	GEngine = PreviousEngine;
}

TEST(VoxelNamedEventsTest, ToggleNamedEventsEnablesTheEnginesAndTogglesOurs)
{
	// The starting value is read rather than assumed, and the second toggle brings it back for
	// later tests.
	const bool bBefore = GVoxelVerboseNamedEvents.load();
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("voxel.ToggleNamedEvents"), *GLog, nullptr));
	EXPECT_EQ(GVoxelVerboseNamedEvents.load(), !bBefore);
	EXPECT_NE(GCycleStatsShouldEmitNamedEvents.load(), 0);
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("voxel.ToggleNamedEvents"), *GLog, nullptr));
	EXPECT_EQ(GVoxelVerboseNamedEvents.load(), bBefore);
}
