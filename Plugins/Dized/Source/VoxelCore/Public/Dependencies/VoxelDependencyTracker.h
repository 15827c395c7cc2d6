#pragma once

// The frozen side of dependency tracking: a tracker is what FVoxelDependencyCollector::Finalize
// makes of one computation's reads, and the owner keeps it for as long as the result is shown.
// Its callback runs at most once, on the invalidating thread; IsInvalidated may be read from any
// thread. See Dependencies/VoxelDependency.h for the whole flow.

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Dependencies/VoxelDependency.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelFloatBox.h"
#include "Tasks/VoxelUniqueFunction.h"

#include <atomic>

// Handed to every callback of one invalidation; its identity is its only content.
struct FVoxelInvalidationToken
{
};

using FVoxelOnInvalidated = TVoxelUniqueFunction<void(const FVoxelInvalidationToken& Token)>;

// The frozen record of what one computation read, made by FVoxelDependencyCollector::Finalize.
// While it lives and is not invalidated it is registered on every dependency it names; releasing
// the last reference unregisters it. Read-only once made, except for the two flags.
class FVoxelDependencyTracker
{
public:
	[[nodiscard]] FName GetName() const
	{
		return Name;
	}
	[[nodiscard]] bool IsInvalidated() const
	{
		return bIsInvalidated.load();
	}
	[[nodiscard]] int32 GetTrackerIndex() const
	{
		return TrackerIndex;
	}

	// The unbounded ids, then the 2D ids, then the 3D ids.
	[[nodiscard]] TConstArrayView<FVoxelDependencyId> GetAllDependencyIds() const
	{
		return AllDependencyIds;
	}
	[[nodiscard]] TConstArrayView<FVoxelDependencyId> GetIds() const
	{
		return MakeArrayView(AllDependencyIds.GetData(), NumIds);
	}
	[[nodiscard]] TConstArrayView<FVoxelDependencyId> GetIds2D() const
	{
		return MakeArrayView(AllDependencyIds.GetData() + NumIds, Bounds2D.Num());
	}
	[[nodiscard]] TConstArrayView<FVoxelDependencyId> GetIds3D() const
	{
		return MakeArrayView(AllDependencyIds.GetData() + NumIds + Bounds2D.Num(), Bounds3D.Num());
	}
	[[nodiscard]] TConstArrayView<FVoxelBox2D> GetBounds2D() const
	{
		return Bounds2D;
	}
	[[nodiscard]] TConstArrayView<FVoxelFloatBox> GetBounds3D() const
	{
		return Bounds3D;
	}

	[[nodiscard]] bool HasDependency(FVoxelDependencyId Id) const;
	// The region read from the dependency, or null when it was read without one of that dimension.
	[[nodiscard]] const FVoxelFloatBox* FindBounds3D(FVoxelDependencyId Id) const;
	[[nodiscard]] const FVoxelBox2D* FindBounds2D(FVoxelDependencyId Id) const;

	FVoxelDependencyTracker(const FVoxelDependencyTracker&) = delete;
	FVoxelDependencyTracker& operator=(const FVoxelDependencyTracker&) = delete;

private:
	FVoxelDependencyTracker() = default;
	~FVoxelDependencyTracker() = default;

	int32 TrackerIndex = -1;
	FName Name;
	std::atomic<bool> bIsInvalidated{false};
	std::atomic<bool> bIsRegistered{false};
	FVoxelOnInvalidated OnInvalidated;
	// Inline for the usual few reads: the invalidation filter then touches one allocation per tracker.
	TArray<FVoxelDependencyId, TInlineAllocator<4>> AllDependencyIds;
	TArray<FVoxelBox2D, TInlineAllocator<1>> Bounds2D;
	TArray<FVoxelFloatBox, TInlineAllocator<1>> Bounds3D;
	int32 NumIds = 0;

	friend class FVoxelDependencyManager;
	friend class FVoxelDependencyCollector;
};
