/*
 * Sets up and tears down what a layer test runs on, and gives it stamps whose extents it chooses
 * itself. The two runtimes answer bounds and infinity questions from stored fields instead of
 * working them out from their stamp, so a test can name a box and check what the layers make of
 * it. FLayerTest collects each object made through New in Objects, which TearDown walks once stamp
 * tree work has been drained and the world destroyed. HeightStamp and VolumeStamp only build a
 * runtime; registering it is left to the caller.
 */
#pragma once

// What the layer tests share: a game world, layers and stacks made for the test (gone with it, so
// no other test's tracker sees them), and stamp runtimes with given boxes.

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampManager.h"
#include "Tasks/VoxelTaskContext.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

class FTestHeightStampRuntime : public FVoxelHeightStampRuntime
{
public:
	FVoxelStampLocalBounds LocalBounds;
	// Public and read on each call, so a test can switch the answer after construction.
	bool bRelative = false;
	bool bInfinite = false;

	FTestHeightStampRuntime(const FVoxelHeightStamp& Stamp, FVoxelStampLocalBounds InLocalBounds)
		: FVoxelHeightStampRuntime(Stamp)
		, LocalBounds(MoveTemp(InLocalBounds))
	{
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return LocalBounds;
	}
	bool IsInfinite() const override
	{
		return bInfinite;
	}
	bool HasRelativeHeightRange(const FVoxelHeightTransform&, const FVoxelBox&, const FVoxelBox&) const override
	{
		return bRelative;
	}
};

class FTestVolumeStampRuntime : public FVoxelVolumeStampRuntime
{
public:
	FVoxelStampLocalBounds LocalBounds;
	bool bInfinite = false;

	FTestVolumeStampRuntime(const FVoxelVolumeStamp& Stamp, FVoxelStampLocalBounds InLocalBounds)
		: FVoxelVolumeStampRuntime(Stamp)
		, LocalBounds(MoveTemp(InLocalBounds))
	{
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return LocalBounds;
	}
	bool IsInfinite() const override
	{
		return bInfinite;
	}
};

inline FVoxelBox MakeBox(const FVector& Min, const FVector& Max)
{
	return FVoxelBox(Min, Max);
}

class FLayerTest : public testing::Test
{
protected:
	UWorld* World = nullptr;
	TArray<UObject*> Objects;

	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(World);
	}
	void TearDown() override
	{
		// Queued stamp tree work is finished first, while the world and the layers it may refer to
		// still exist.
		FVoxelStampTreeTaskQueue::Drain();
		World->DestroyWorld(false);
		for (UObject* Object : Objects)
		{
			Object->MarkAsGarbage();
		}
		// Runs last, so that game thread tasks left by the test or by the teardown do not carry
		// over into the next test.
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	template <typename T>
	T* New()
	{
		T* Object = NewObject<T>();
		Objects.Add(Object);
		return Object;
	}
	UVoxelLayerStack* NewStack(TArray<UVoxelHeightLayer*> Heights, TArray<UVoxelVolumeLayer*> Volumes)
	{
		UVoxelLayerStack* Stack = New<UVoxelLayerStack>();
		// A new stack already lists the default height and volume layers. Without the resets they
		// would stay in front of the layers given here.
		Stack->HeightLayers.Reset();
		Stack->VolumeLayers.Reset();
		for (UVoxelHeightLayer* Layer : Heights)
		{
			Stack->HeightLayers.Add(Layer);
		}
		for (UVoxelVolumeLayer* Layer : Volumes)
		{
			Stack->VolumeLayers.Add(Layer);
		}
		return Stack;
	}

	// Bounds are local to the stamp and Position moves them: a box from -100 to 100 in X with
	// Position.X = 500 covers 400 to 600.
	static TSharedRef<FTestHeightStampRuntime> HeightStamp(UVoxelHeightLayer* Layer, const FVoxelBox& Bounds, const int32 LODMin = 0, const int32 LODMax = 20, const FVector& Position = FVector::ZeroVector)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.LODRange = {LODMin, LODMax};
		// The bounds the tests name, unpadded.
		Stamp.HeightPaddingMultiplier = 0;
		Stamp.Transform.SetTranslation(Position);
		return MakeShared<FTestHeightStampRuntime>(Stamp, FVoxelStampLocalBounds{Bounds});
	}
	static TSharedRef<FTestVolumeStampRuntime> VolumeStamp(UVoxelVolumeLayer* Layer, const FVoxelBox& Bounds, const EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive, const int32 Priority = 0, const FVector& Position = FVector::ZeroVector)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = BlendMode;
		Stamp.Priority = Priority;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		Stamp.Transform.SetTranslation(Position);
		return MakeShared<FTestVolumeStampRuntime>(Stamp, FVoxelStampLocalBounds{Bounds});
	}
};
