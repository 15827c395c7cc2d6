#pragma once

// A game world with a stamp actor in it, and a reporter that keeps what the stamp code reports.

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "Messages/VoxelMessage.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampComponent.h"
#include "Stamps/VoxelStampManager.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// The messages reported while it lives, as text.
class FStampMessageLog
{
public:
	TArray<FString> Messages;

	FStampMessageLog()
		: Consumer([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); })
	{
	}

private:
	FVoxelScopedMessageConsumer Consumer;
};

class FStampComponentTest : public testing::Test
{
protected:
	UWorld* World = nullptr;
	AVoxelStampActor* Actor = nullptr;
	UVoxelStampComponent* Component = nullptr;

	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(World);
		Actor = World->SpawnActor<AVoxelStampActor>();
		ASSERT_TRUE(Actor);
		Component = Actor->GetStampComponent();
		ASSERT_TRUE(Component);
		FVoxelTaskContext::FlushGameThreadTasks();
	}
	void TearDown() override
	{
		World->DestroyWorld(false);
		FVoxelTaskContext::FlushGameThreadTasks();
		CollectGarbage();
	}

	FVoxelStampManager& Manager() const
	{
		return FVoxelStampManager::Get(*World);
	}
	// Flushes the manager; true when it had anything queued.
	bool Flush() const
	{
		return Manager().FlushPendingStamps();
	}
	static FVoxelStampRef MakeHeightStamp(const int32 Priority = 0)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Priority = Priority;
		return FVoxelStampRef(Stamp);
	}
};
