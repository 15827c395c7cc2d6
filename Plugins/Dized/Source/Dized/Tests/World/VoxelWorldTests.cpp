/*
 * Puts AVoxelWorld actors into a bare game world and checks their defaults, what BeginPlay creates
 * and waits for, and what destruction releases. The fixture makes a world per test, and
 * SpawnAndBeginPlay edits an actor before the world begins play, so BeginPlay sees the edited
 * settings. Where readiness is checked right after BeginPlay, no tick lies between, so a ready
 * world means the wait happened inside that call. The timeout test also changes process-wide
 * state, a static timeout and the probe's hook.
 */
#include "World/VoxelWorld.h"

#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "Messages/VoxelMessage.h"
#include "PCGComponent.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UnrealType.h"
#include "World/VoxelState.h"
#include "TestGameThread.h"
#include "World/VoxelWorldRuntime.h"
#include "World/VoxelWorldTestTypes.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelWorldTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Flushing after the world is gone also runs tasks queued by its teardown, so they
			// cannot carry over into the next test.
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		// Spawned before play so its settings can be changed, then begun by the world.
		AVoxelWorld* SpawnAndBeginPlay(TFunctionRef<void(AVoxelWorld&)> Edit) const
		{
			AVoxelWorld* Actor = World->SpawnActor<AVoxelWorld>();
			Edit(*Actor);
			World->BeginPlay();
			return Actor;
		}
		UWorld* World = nullptr;
	};
}

TEST_F(VoxelWorldTest, DefaultsAreTheDocumentedOnes)
{
	const AVoxelWorld* Actor = World->SpawnActor<AVoxelWorld>();
	EXPECT_TRUE(Actor->GetRootComponent() && Actor->GetRootComponent()->IsA<UVoxelWorldRootComponent>());
	EXPECT_EQ(Actor->GetRootComponent()->GetFName(), FName(TEXT("RootComponent")));
	EXPECT_EQ(Actor->VoxelSize, 100);
	EXPECT_EQ(Actor->LODQuality.GameQuality.Min, 1.0f);
	EXPECT_EQ(Actor->LODQuality.EditorQuality.Max, 1.0f);
	EXPECT_FALSE(Actor->LODQuality.bAlwaysUseGameQuality);
	EXPECT_EQ(Actor->CollisionChunkSize, 32);
	EXPECT_EQ(Actor->MaxBackgroundTasks, 256);
	EXPECT_EQ(Actor->RenderChunkSize, EVoxelRenderChunkSize::Size32);
	EXPECT_EQ(Actor->VisibilityCollision.GetCollisionProfileName(), FName(TEXT("BlockAll")));
	EXPECT_EQ(Actor->InvokerCollision.GetResponseToChannels().GetResponse(ECC_Pawn), ECR_Block);
	EXPECT_TRUE(Actor->bCreateRuntimeOnBeginPlay && Actor->bWaitOnBeginPlay && Actor->bWaitForPCG);

	// Both bodies are reflected settings of the actor.
	for (const TCHAR* Name : {TEXT("VisibilityCollision"), TEXT("InvokerCollision")})
	{
		const FStructProperty* Property = CastField<FStructProperty>(AVoxelWorld::StaticClass()->FindPropertyByName(Name));
		ASSERT_TRUE(Property) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Property->Struct, TBaseStructure<FBodyInstance>::Get());
	}
}

TEST_F(VoxelWorldTest, BeginPlayWaitsForTheFirstRenderedState)
{
	const AVoxelWorld* Actor = SpawnAndBeginPlay([](AVoxelWorld&) {});
	EXPECT_TRUE(Actor->IsVoxelWorldReady());
	ASSERT_TRUE(Actor->GetRuntime()->State);
	EXPECT_TRUE(Actor->GetRuntime()->State->IsRendered());
	EXPECT_FALSE(Actor->IsProcessingNewState());
}

TEST_F(VoxelWorldTest, BeginPlayWithoutCreatingNeitherCreatesNorWaits)
{
	// The wait stays on, so this also covers waiting with no runtime to wait for.
	const AVoxelWorld* Actor = SpawnAndBeginPlay([](AVoxelWorld& A) { A.bCreateRuntimeOnBeginPlay = false; A.bWaitOnBeginPlay = true; });
	EXPECT_FALSE(Actor->IsRuntimeCreated());

	const AVoxelWorld* NoWait = World->SpawnActor<AVoxelWorld>();
	// Begun play at spawn: it created its runtime; without waiting, the first state may still compute.
	EXPECT_TRUE(NoWait->IsRuntimeCreated());
}

TEST_F(VoxelWorldTest, BeginPlayDoesNotWaitForGenerationItBlocks)
{
	UPCGComponent* Generating = NewObject<UPCGComponent>(World);
	Generating->RegisterComponentWithWorld(World);
	// Nothing clears this flag, and bWaitForPCG is on by default, so a BeginPlay that held out for
	// this component could not become ready.
	Generating->SetGeneratingForTesting(true);
	const AVoxelWorld* Actor = SpawnAndBeginPlay([](AVoxelWorld&) {});
	EXPECT_TRUE(Actor->IsVoxelWorldReady());
}

TEST_F(VoxelWorldTest, EndPlayDestroysTheRuntime)
{
	AVoxelWorld* Actor = SpawnAndBeginPlay([](AVoxelWorld&) {});
	ASSERT_TRUE(Actor->IsRuntimeCreated());
	// Held weakly: a strong reference here would itself keep the runtime alive past DestroyActor.
	const TWeakPtr<FVoxelWorldRuntime> Weak = Actor->GetRuntime();
	World->DestroyActor(Actor);
	EXPECT_FALSE(Weak.IsValid());
}

TEST_F(VoxelWorldTest, BeginPlayWaitIsBoundedAndReports)
{
	std::atomic<bool> bRelease{false};
	// Blocks the first state's compute until bRelease is set, polling every 0.5 ms, so BeginPlay
	// has to run into its timeout.
	const FVoxelWorldTestProbeScope Probe([&](FVoxelWorldTestProbeSubsystem&)
	{
		while (!bRelease.load())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
	});
	TArray<FString> Messages;
	const double SavedTimeout = AVoxelWorld::BeginPlayWaitTimeout;
	AVoxelWorld::BeginPlayWaitTimeout = 0.2;
	const AVoxelWorld* Actor;
	{
		const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		Actor = SpawnAndBeginPlay([](AVoxelWorld&) {});
	}
	// Restored before the first check, because a failed ASSERT returns at once and would leave 0.2
	// to later tests.
	AVoxelWorld::BeginPlayWaitTimeout = SavedTimeout;
	EXPECT_FALSE(Actor->IsVoxelWorldReady());
	EXPECT_TRUE(Actor->IsProcessingNewState());
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].Contains(Actor->GetName())) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[0].Contains(TEXT(": the first state was not rendered within 0.2 seconds"))) << TCHAR_TO_UTF8(*Messages[0]);

	// The hook runs under HookMutex, so the compute must be let go before Probe's destructor can
	// take that lock.
	bRelease = true;
	FVoxelWorldRuntime& Runtime = *Actor->GetRuntime();
	// Nothing ticks the world here, so the loop ticks the runtime by hand. Running out of time
	// must not have stopped the work: the world still becomes ready.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Runtime.Tick(); return Actor->IsVoxelWorldReady(); }));
}
