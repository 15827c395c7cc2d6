#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "Math/VoxelBox.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelAABBTree;
class FVoxelAABBTree2D;

// Dependency tracking: what lets the world recompute only what a change touched.
//
// A producer owns an FVoxelDependency per source of changing data and invalidates it, with no
// region, a box or a tree of boxes, when the data changes. A computation records what it read in
// an FVoxelDependencyCollector and freezes it into an FVoxelDependencyTracker, whose callback runs
// when one of its dependencies is invalidated where it read:
//
// 	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("HeightStamps"));
//
// 	FVoxelDependencyCollector Collector(STATIC_FNAME("FVoxelCollisionChunk"));
// 	Collector.AddDependency(*Dependency, ChunkBounds);
// 	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(Queue, [WeakChunk](const FVoxelInvalidationToken&) { ... });
//
// 	Dependency->InvalidateBox(ChangedBounds); // runs the callback of every tracker whose bounds overlap
//
// Threads: any thread may create, record, finalize, invalidate and release. Invalidation runs the
// callbacks synchronously on the invalidating thread, with no lock held; an invalidation made by a
// callback is deferred until every callback of the outer call has run, and runs before that call
// returns. A callback runs at most once. Boxes that are zero, inverted or not finite invalidate nothing.

// Low 32 bits the slot, high 32 bits a serial number that is never reused.
struct FVoxelDependencyId
{
	int32 Index = -1;
	int32 SerialNumber = 0;

	[[nodiscard]] bool operator==(const FVoxelDependencyId& Other) const
	{
		return Index == Other.Index && SerialNumber == Other.SerialNumber;
	}
};
static_assert(sizeof(FVoxelDependencyId) == 8);

// Hash tables keyed by an id place it by its slot.
[[nodiscard]] FORCEINLINE uint32 GetTypeHash(const FVoxelDependencyId& Id)
{
	return uint32(Id.Index);
}

class FVoxelDependency
{
public:
	// The first dependency of the process has serial number 1001.
	[[nodiscard]] static TSharedRef<FVoxelDependency> Create(const FString& Name);

	[[nodiscard]] const FString& GetName() const
	{
		return Name;
	}
	[[nodiscard]] FVoxelDependencyId GetId() const
	{
		return FVoxelDependencyId{Index, SerialNumber};
	}
	[[nodiscard]] TSharedRef<FVoxelDependency> AsShared() const
	{
		return WeakSelf.Pin().ToSharedRef();
	}
	[[nodiscard]] TWeakPtr<FVoxelDependency> AsWeak() const
	{
		return WeakSelf;
	}
	// Bit-set pages this dependency carries, one per 32768 tracker slots.
	[[nodiscard]] int32 NumTrackerPages() const;

	// Every tracker registered on this dependency.
	void Invalidate();
	// The trackers whose 3D region overlaps Box (touching counts); FVoxelBox::Infinite reaches all of them.
	void InvalidateBox(const FVoxelBox& Box);
	// The trackers whose 3D region overlaps an element box of the tree.
	void InvalidateBoxes(const TSharedRef<const FVoxelAABBTree>& Tree);
	// The trackers whose 2D region overlaps an element box of the tree.
	void InvalidateBoxes2D(const TSharedRef<const FVoxelAABBTree2D>& Tree);

	FVoxelDependency(const FVoxelDependency&) = delete;
	FVoxelDependency& operator=(const FVoxelDependency&) = delete;

	// Only the manager constructs and destroys dependencies, in its slot table.
	FVoxelDependency() = default;
	~FVoxelDependency();

private:
	alignas(128) FVoxelRWSpinLock TrackerBitsLock;
	uint8 TrackerBitsLockPadding[127] = {};
	// Each page holds 32768 bits: tracker slot t is bit t % 64 of word (t / 64) % 512 of page t / 32768.
	TArray<uint64*> TrackerBits;

	TWeakPtr<FVoxelDependency> WeakSelf;
	FString Name;
	int32 Index = -1;
	int32 SerialNumber = 0;

	friend class FVoxelDependencyManager;
	friend class FVoxelInvalidation;
};
