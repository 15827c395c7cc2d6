#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Math/VoxelBox2D.h"

class FVoxelInvalidationQueue;

// Records, while a computation runs, which dependencies it read and where: without region, in a
// 2D region, or in a 3D region (several regions for one dependency are merged into their union).
// May be filled from several threads at once. Finalize freezes it into a registered tracker.
//
// Pass FVoxelDependencyCollector::Null where nothing should be tracked: it ignores every add.
class FVoxelDependencyCollector
{
public:
	static FVoxelDependencyCollector Null;

	explicit FVoxelDependencyCollector(FName InName);
	FVoxelDependencyCollector(const FVoxelDependencyCollector&) = delete;
	FVoxelDependencyCollector& operator=(const FVoxelDependencyCollector&) = delete;

	void AddDependency(const FVoxelDependency& Dependency);
	void AddDependency(const FVoxelDependency& Dependency, const FVoxelBox2D& Bounds);
	void AddDependency(const FVoxelDependency& Dependency, const FVoxelBox& Bounds);
	void AddDependencies(const FVoxelDependencyCollector& Other);

	// A new registered tracker. When Queue recorded an invalidation since its creation that matches
	// the tracker, the tracker comes back already invalidated and OnInvalidated has already run on
	// this thread: a change made while the computation ran is not lost.
	[[nodiscard]] TSharedRef<FVoxelDependencyTracker> Finalize(FVoxelInvalidationQueue* Queue, FVoxelOnInvalidated&& OnInvalidated);

	[[nodiscard]] FName GetName() const
	{
		return Name;
	}
	[[nodiscard]] bool IsNull() const
	{
		return bIsNull;
	}
	[[nodiscard]] int32 NumDependencies() const;

private:
	struct FNullTag
	{
	};
	explicit FVoxelDependencyCollector(FNullTag);

	FName Name;
	bool bIsNull = false;
	mutable FVoxelSpinLock Lock;
	TArray<TSharedRef<FVoxelDependency>> Dependencies;
	TArray<FVoxelDependencyId> DependencyIds;
	TVoxelHashMap<FVoxelDependencyId, FVoxelBox2D> Bounds2D;
	TVoxelHashMap<FVoxelDependencyId, FVoxelBox> Bounds3D;
};
