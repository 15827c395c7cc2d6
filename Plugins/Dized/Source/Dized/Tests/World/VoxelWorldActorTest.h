#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelWorld.h"

#include <gtest/gtest.h>

// A game world that has not begun play and a voxel world actor in it: spawning makes no runtime,
// so tests create and tick it themselves.
class FVoxelWorldActorTest : public testing::Test
{
protected:
	UWorld* World = nullptr;
	AVoxelWorld* Actor = nullptr;

	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(World);
		Actor = World->SpawnActor<AVoxelWorld>();
		ASSERT_TRUE(Actor);
	}
	void TearDown() override
	{
		World->DestroyWorld(false);
		FVoxelTaskContext::FlushGameThreadTasks();
	}
};
