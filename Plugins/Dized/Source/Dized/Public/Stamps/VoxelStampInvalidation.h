#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Stamps/VoxelStampManager.h"

class FVoxelDependency;

// Turns one batch of a layer list's changes into invalidations of the layer's per-level
// dependencies: the old and the new world bounds of each changed stamp, at the levels of its
// level range only (or just the boxes a comparable runtime reports changed, when its placement
// and blending stayed). A stamp becoming or ceasing to be infinite, and any change of a volume
// Intersect stamp, invalidates every level everywhere.
//
//     FVoxelStampInvalidator Invalidator(bIsHeight, MaxDistance, LocalToWorld, WorldToLocal, LevelDependencies, World);
//     Invalidator.ProcessChanges(Changes);
//
// Built on the stack by the layer's listener inside the manager's flush (game thread).
class FVoxelStampInvalidator
{
public:
	static constexpr int32 NumLODs = 21;

	const bool bIsHeight;
	const int32 MaxDistance;
	// For the debug drawing only.
	const FTransform LocalToWorld;
	// Handed to the stamps' transform records.
	const FTransform WorldTransform;
	const TConstArrayView<TSharedRef<FVoxelDependency>> Dependencies;
	// Where "voxel.ShowInvalidations" draws.
	const FVoxelObjectPtr World;

	FVoxelStampInvalidator(bool bInIsHeight, int32 InMaxDistance, const FTransform& InLocalToWorld, const FTransform& InWorldTransform, TConstArrayView<TSharedRef<FVoxelDependency>> InDependencies, const FVoxelObjectPtr& InWorld = {});

	// ProcessHeightStampChanges or ProcessVolumeStampChanges, after bIsHeight.
	void ProcessChanges(TConstArrayView<FVoxelStampChange> Changes);
	void ProcessHeightStampChanges(TConstArrayView<FVoxelStampChange> Changes);
	void ProcessVolumeStampChanges(TConstArrayView<FVoxelStampChange> Changes);

	// True when the change only touched the data inside the boxes its new runtime reports, which
	// it then queued for both runtimes.
	bool TryInvalidateChangedData(const FVoxelStampChange& Change);
	// World bounds of each local box, at the runtime's levels.
	void QueueStampBounds(const FVoxelStampRuntime& Runtime, TConstArrayView<FVoxelBox> LocalBounds);
	void InvalidateQueuedBounds();

private:
	struct FQueuedBounds
	{
		FVoxelBox Bounds;
		int32 LODMin = 0;
		int32 LODMax = 0;
	};
	TArray<FQueuedBounds> QueuedBounds;

	void InvalidateEverything() const;
	void Process(TConstArrayView<FVoxelStampChange> Changes, bool bVolume);
};
