// The node that waits for the voxel worlds: pass-through, pausing on a computing state, waking on
// its completion, harmless once the context is gone.

#include "Elements/VoxelPCGWaitForVoxelWorld.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "PCGComponent.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelPCGWaitForVoxelWorldTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		UPCGComponent* Component = nullptr;
		UPCGWaitForVoxelWorldSettings* Settings = nullptr;
		UPCGNode* Node = nullptr;
		FPCGElementPtr Element;
		FPCGDataCollection Input;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Component = NewObject<UPCGComponent>(World->SpawnActor<AActor>());
			Settings = NewObject<UPCGWaitForVoxelWorldSettings>();
			Node = NewObject<UPCGNode>();
			Node->Settings = Settings;
			Element = Settings->CreateElement();
			for (int32 Index = 0; Index < 2; Index++)
			{
				FPCGTaggedData& Data = Input.TaggedData.AddDefaulted_GetRef();
				Data.Data = NewObject<UPCGPointData>();
				Data.Pin = PCGPinConstants::DefaultInputLabel;
				Data.Tags.Add(FString::Printf(TEXT("Tag%d"), Index));
			}
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// A voxel world whose current state is made here: complete, or held by a pending promise
		// until the returned promise is set.
		TSharedRef<FVoxelState> AddVoxelWorld(TOptional<FVoxelPromise>& OutGate, const bool bComputing) const
		{
			AVoxelWorld* VoxelWorld = World->SpawnActor<AVoxelWorld>();
			VoxelWorld->LayerStack = NewObject<UVoxelLayerStack>();
			VoxelWorld->CreateRuntime();
			const TSharedRef<FVoxelState> State = MakeShared<FVoxelState>(MakeShared<FVoxelWorldConfig>(*World, *VoxelWorld), FVoxelLayers::Get(World), nullptr);
			// Its own work first (the state's subsystems start some), then the gate alone holds it.
			const double Deadline = FPlatformTime::Seconds() + 30.;
			while (!State->IsComplete() && FPlatformTime::Seconds() < Deadline)
			{
				FVoxelTaskContext::FlushGameThreadTasks();
				State->UpdateStatus();
			}
			EXPECT_TRUE(State->IsComplete());
			if (bComputing)
			{
				FVoxelTaskContextScope Scope(*State->GetTaskContext());
				OutGate.Emplace();
			}
			VoxelWorld->GetRuntime()->NewState = State;
			return State;
		}

		// Steps the element until it is done or paused.
		bool Step(FPCGContext* Context) const
		{
			const double Deadline = FPlatformTime::Seconds() + 30.;
			while (FPlatformTime::Seconds() < Deadline)
			{
				if (Element->Execute(Context))
				{
					return true;
				}
				if (Context->bIsPaused)
				{
					return false;
				}
			}
			return false;
		}

		void ExpectPassedThrough(const FPCGContext& Context) const
		{
			ASSERT_EQ(Context.OutputData.TaggedData.Num(), Input.TaggedData.Num());
			for (int32 Index = 0; Index < Input.TaggedData.Num(); Index++)
			{
				EXPECT_EQ(Context.OutputData.TaggedData[Index].Data, Input.TaggedData[Index].Data);
				EXPECT_TRUE(Context.OutputData.TaggedData[Index].Tags.Includes(Input.TaggedData[Index].Tags));
				EXPECT_EQ(Context.OutputData.TaggedData[Index].Tags.Num(), Input.TaggedData[Index].Tags.Num());
				EXPECT_EQ(Context.OutputData.TaggedData[Index].Pin, PCGPinConstants::DefaultOutputLabel);
			}
		}
	};
}

TEST_F(VoxelPCGWaitForVoxelWorldTest, NoVoxelWorldPassesTheInputOnAtOnce)
{
	EXPECT_FALSE(Element->IsCacheable(Settings));
	FPCGContext* Context = Element->Initialize(Input, Component, Node);
	EXPECT_TRUE(Step(Context));
	EXPECT_FALSE(Context->bIsPaused);
	ExpectPassedThrough(*Context);
	delete Context;

	// Without a component there is nothing to wait for either.
	Context = Element->Initialize(Input, nullptr, Node);
	EXPECT_TRUE(Step(Context));
	delete Context;
}

// A complete world and a computing one: the node waits on the second, wakes when it completes and
// then finds every world complete.
TEST_F(VoxelPCGWaitForVoxelWorldTest, WaitsForTheComputingWorld)
{
	TOptional<FVoxelPromise> FirstGate;
	TOptional<FVoxelPromise> SecondGate;
	const TSharedRef<FVoxelState> First = AddVoxelWorld(FirstGate, false);
	const TSharedRef<FVoxelState> Second = AddVoxelWorld(SecondGate, true);
	ASSERT_TRUE(First->IsComplete());
	ASSERT_FALSE(Second->IsComplete());

	FPCGContext* Context = Element->Initialize(Input, Component, Node);
	EXPECT_FALSE(Step(Context));
	EXPECT_TRUE(Context->bIsPaused);
	// Still computing: an update does not wake it.
	Second->UpdateStatus();
	EXPECT_TRUE(Context->bIsPaused);

	SecondGate->Set();
	// The state counts the promise done once its completion has run: update until it says so.
	const double Deadline = FPlatformTime::Seconds() + 30.;
	while (Context->bIsPaused && FPlatformTime::Seconds() < Deadline)
	{
		FVoxelTaskContext::FlushGameThreadTasks();
		Second->UpdateStatus();
	}
	EXPECT_FALSE(Context->bIsPaused);
	EXPECT_TRUE(Second->IsComplete());
	EXPECT_TRUE(Step(Context));
	ExpectPassedThrough(*Context);
	delete Context;
}

// The context gone while it waits: the state's later completion touches nothing.
TEST_F(VoxelPCGWaitForVoxelWorldTest, CompletionAfterTheContextIsGoneDoesNothing)
{
	TOptional<FVoxelPromise> Gate;
	const TSharedRef<FVoxelState> State = AddVoxelWorld(Gate, true);
	FPCGContext* Context = Element->Initialize(Input, Component, Node);
	EXPECT_FALSE(Step(Context));
	delete Context;
	Gate->Set();
	const double Deadline = FPlatformTime::Seconds() + 30.;
	while (!State->IsComplete() && FPlatformTime::Seconds() < Deadline)
	{
		FVoxelTaskContext::FlushGameThreadTasks();
	}
	// Its completion, broadcast to a delegate whose context is gone.
	State->UpdateStatus();
	EXPECT_TRUE(State->IsComplete());
}

TEST_F(VoxelPCGWaitForVoxelWorldTest, OutputPinShowsTheConnectedTypes)
{
	EXPECT_EQ(Settings->GetCurrentPinTypes(PCGPinConstants::DefaultOutputLabel, {}), EPCGDataType::Any);
	EXPECT_EQ(Settings->GetCurrentPinTypes(PCGPinConstants::DefaultOutputLabel, Input), EPCGDataType::Point);
	EXPECT_EQ(Settings->GetCurrentPinTypes(PCGPinConstants::DefaultInputLabel, Input), EPCGDataType::Any);
}
