#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Objects/VoxelObjectPtr.h"
#include "Dependencies/VoxelDependency.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"

class FVoxelLayerTracker;

// The stamp data of one layer of one stack, kept by a layer tracker across rebuilds: a stamp tree
// future per level of detail (consecutive levels without a level-range boundary share one), the
// per-level dependencies that changed stamps invalidate, and for volume layers the intersection of
// their Intersect stamps' bounds.
//
//     if (Stamps->Update(Below.Get())) {...}   // rebuilt: the layers above must rebuild too
//     const TSharedPtr<const FVoxelStampTree> Tree = Stamps->StampTrees[LOD]->Get();
//
// Construction and Update run on the game thread; OnStampsChanged where the stamp manager flushes
// (the game thread), counting atomically. The builds run on the stamp-tree task queue, a layer's
// trees after those of the layer below.
class FVoxelLayerStamps : public TSharedFromThis<FVoxelLayerStamps>
{
public:
	static constexpr int32 NumLevels = 21;

	const bool bIsHeight;
	const float MaxDistance;
	const FVoxelObjectPtr Layer;
	const TSharedRef<FVoxelStampLayerList> StampList;
	const TSharedRef<std::atomic<uint64>> ChangeCounter;
	const TSharedRef<std::atomic<uint64>> TrackerCounter;
	const FTransform LocalToWorld;
	const FTransform WorldToLocal;

	FVoxelBox Bounds = FVoxelBox::Infinite;
	TArray<TSharedRef<FVoxelStampTreeFuture>> StampTrees;
	// 1 where a new tree starts (indices 0 to 21).
	TArray<uint8> LevelSplits;
	uint64 LastSeenCounter = MAX_uint64;
	TArray<TSharedRef<FVoxelDependency>> LevelDependencies;

	FVoxelLayerStamps(const FVoxelLayerTracker& Tracker, float InMaxDistance, const UVoxelLayer& InLayer);
	~FVoxelLayerStamps();

	// Binds OnStampsChanged (weakly) to the stamp list.
	void BindToStampList();
	void OnStampsChanged(TConstArrayView<FVoxelStampChange> Changes);
	// True when it rebuilt the tree futures.
	bool Update(const FVoxelLayerStamps* Below);

	// The stamp's bounds in the layers' space, as the trees see them: the union over its local boxes.
	static FVoxelBox GetStampBounds(const FVoxelStampRuntime& Runtime, const FTransform& WorldToLocal);

private:
	FDelegateHandle StampListHandle;
};
