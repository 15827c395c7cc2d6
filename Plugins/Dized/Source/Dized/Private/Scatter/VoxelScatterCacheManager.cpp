/*
 * Caches generated point sets by owner, node and chunk, within a byte budget per node. A node
 * stores its chunks in reusable slots, linked by index from most to least recently used, with a
 * map from chunk key to slot. Find moves a hit to the front and discards an invalidated chunk; Add
 * puts the new chunk first and evicts from the other end. One lock guards all of it, and what is
 * taken out is destroyed after the lock is released.
 */
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelPointSet.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Runtime/VoxelGraphQuery.h"

FVoxelGraphParameters::FPointSetChunkBounds& FVoxelGraphParameters::FPointSetChunkBounds::Add(FVoxelGraphQuery& Query, const FVoxelBox& ChunkBounds, const bool bTrackExtendedBounds)
{
	FPointSetChunkBounds& Value = Query.AddParameter<FPointSetChunkBounds>();
	Value.ChunkBounds = ChunkBounds;
	Value.ExtendedBounds = FVoxelBox();
	// Until this becomes true, ExtendedBounds holds no meaningful box.
	Value.bHasExtendedBounds = false;
	Value.bTrackExtendedBounds = bTrackExtendedBounds;
	return Value;
}

void FVoxelGraphParameters::FPointSetChunkBounds::ExtendBounds(const FVoxelBox& Bounds) const
{
	if (!bTrackExtendedBounds)
	{
		return;
	}
	// The first box replaces the default one, which would otherwise become part of the union. On
	// one axis, 0 to 10 followed by 5 to 20 gives 0 to 20.
	ExtendedBounds = bHasExtendedBounds ? ExtendedBounds.Union(Bounds) : Bounds;
	bHasExtendedBounds = true;
}

int64 FVoxelScatterChunkIdentity::GetBudgetInBytes() const
{
	constexpr int64 Megabyte = 1024 * 1024;
	// Above 2^43 MB the product leaves int64; nobody means that much.
	if (!FMath::IsFinite(CacheSize) || CacheSize <= 0.f || CacheSize > 8.0e12f)
	{
		// Zero, negative, non-finite and huge sizes all end up here.
		return 256 * Megabyte;
	}
	// A size of 0.5 gives 524288 bytes. A fraction below one byte would truncate to 0, so the
	// result is raised to 1.
	return FMath::Max<int64>(1, int64(double(CacheSize) * double(Megabyte)));
}

TSharedRef<FVoxelScatterCacheManager> FVoxelScatterCacheManager::Create()
{
	return MakeShared<FVoxelScatterCacheManager>();
}

FVoxelScatterCacheManager::FVoxelScatterCacheManager()
	: Dependency(FVoxelDependency::Create(TEXT("VoxelScatterCacheManager")))
{
}

FVoxelScatterCacheManager::~FVoxelScatterCacheManager() = default;

// The slot must be in the list: for a loose one, both links are -1 and the list's two ends would
// be cleared. In the order 2, 0, 1, unlinking 0 makes 2 and 1 neighbours.
void FVoxelScatterCacheManager::FNode::Unlink(const int32 Slot)
{
	FChunk& Chunk = Slots[Slot];
	if (Chunk.Previous != -1)
	{
		Slots[Chunk.Previous].Next = Chunk.Next;
	}
	else
	{
		MostRecent = Chunk.Next;
	}
	if (Chunk.Next != -1)
	{
		Slots[Chunk.Next].Previous = Chunk.Previous;
	}
	else
	{
		LeastRecent = Chunk.Previous;
	}
	Chunk.Previous = -1;
	Chunk.Next = -1;
}

// Expects a slot that is not linked. In an empty list it becomes both the most and the least
// recent.
void FVoxelScatterCacheManager::FNode::LinkFirst(const int32 Slot)
{
	FChunk& Chunk = Slots[Slot];
	Chunk.Previous = -1;
	Chunk.Next = MostRecent;
	if (MostRecent != -1)
	{
		Slots[MostRecent].Previous = Slot;
	}
	MostRecent = Slot;
	if (LeastRecent == -1)
	{
		LeastRecent = Slot;
	}
}

void FVoxelScatterCacheManager::FNode::Remove(const int32 Slot)
{
	Unlink(Slot);
	FChunk& Chunk = Slots[Slot];
	// Size and key are read before the chunk is reset. The slot stays in the array, so the indices
	// of other chunks remain valid.
	AllocatedSize -= Chunk.AllocatedSize;
	KeyToSlot.Remove(Chunk.Key);
	Chunk = FChunk();
	FreeSlots.Add(Slot);
}

TSharedPtr<const FVoxelPointSet> FVoxelScatterCacheManager::Find(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid, const uint32 ChunkKey, const FVoxelScatterChunkIdentity& Identity)
{
	// Released after the lock: the last reference to a tracker unregisters it.
	TSharedPtr<FVoxelDependencyTracker> StaleTracker;
	TSharedPtr<const FVoxelPointSet> StalePoints;

	FVoxelScopeLock ScopeLock(Lock);
	FOwner* OwnerEntry = Owners.Find(Owner);
	FNode* Node = OwnerEntry ? OwnerEntry->Nodes.Find(NodeGuid) : nullptr;
	const int32* Slot = Node ? Node->KeyToSlot.Find(ChunkKey) : nullptr;
	if (!Slot)
	{
		return nullptr;
	}
	const int32 Index = *Slot;
	FChunk& Chunk = Node->Slots[Index];
	// Tested before the identity, so an invalidated chunk is dropped whatever the caller asks for.
	if (Chunk.DependencyTracker->IsInvalidated())
	{
		StaleTracker = MoveTemp(Chunk.DependencyTracker);
		StalePoints = MoveTemp(Chunk.Points);
		Node->Remove(Index);
		return nullptr;
	}
	// The mismatched chunk stays cached; an Add under the same key replaces it.
	if (!(Chunk.Identity == Identity))
	{
		return nullptr;
	}
	Node->Unlink(Index);
	Node->LinkFirst(Index);
	return Chunk.Points;
}

void FVoxelScatterCacheManager::Add(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid, const uint32 ChunkKey, const FVoxelScatterChunkIdentity& Identity, const TSharedRef<const FVoxelPointSet>& Points, const TSharedRef<FVoxelDependencyTracker>& DependencyTracker)
{
	const int64 AllocatedSize = Points->GetAllocatedSize();
	// The budget comes from the chunk being added but applies to the whole node, so a smaller one
	// can evict chunks added under a larger one.
	const int64 Budget = Identity.GetBudgetInBytes();

	// Everything released leaves after the lock.
	TArray<FChunk, TInlineAllocator<4>> Released;

	FVoxelScopeLock ScopeLock(Lock);
	FOwner& OwnerEntry = Owners.FindOrAdd(Owner);
	OwnerEntry.Owner = Owner;
	FNode& Node = OwnerEntry.Nodes.FindOrAdd(NodeGuid);

	int32 Index;
	if (const int32* Existing = Node.KeyToSlot.Find(ChunkKey))
	{
		Index = *Existing;
		// Unlinked while its links are still intact; the slot and its key mapping are kept for the
		// new chunk.
		Node.Unlink(Index);
		FChunk& Old = Node.Slots[Index];
		Node.AllocatedSize -= Old.AllocatedSize;
		Released.Add(MoveTemp(Old));
	}
	else
	{
		if (Node.FreeSlots.Num() > 0)
		{
			Index = Node.FreeSlots.Pop();
		}
		else
		{
			Index = Node.Slots.AddDefaulted();
		}
		Node.KeyToSlot.Add(ChunkKey, Index);
	}

	// Taken only now, because adding a slot above may move the array.
	FChunk& Chunk = Node.Slots[Index];
	Chunk = FChunk();
	Chunk.Key = ChunkKey;
	Chunk.Identity = Identity;
	Chunk.Points = Points;
	Chunk.DependencyTracker = DependencyTracker;
	Chunk.AllocatedSize = AllocatedSize;
	Node.AllocatedSize += AllocatedSize;
	Node.LinkFirst(Index);

	// Least recent first; the chunk just added goes last, and only when it alone is over budget.
	while (Node.AllocatedSize > Budget && Node.LeastRecent != -1)
	{
		// With a budget of 100 and sizes 60, 30 and a new 50, dropping the oldest brings 140 down
		// to 80 and the loop ends. A new chunk of 120 evicts everything, itself included.
		const int32 Oldest = Node.LeastRecent;
		// This copy holds the references, so the reset in Remove destroys nothing under the lock.
		FChunk Evicted = Node.Slots[Oldest];
		Node.Remove(Oldest);
		Released.Add(MoveTemp(Evicted));
	}
}

void FVoxelScatterCacheManager::RemoveOwner(const FVoxelObjectPtr& Owner)
{
	// Declared before the lock, so the owner's chunks are destroyed after it is released.
	FOwner Removed;
	FVoxelScopeLock ScopeLock(Lock);
	(void)Owners.RemoveAndCopyValue(Owner, Removed);
}

// Invalidated chunks count until Find meets them or Add replaces or evicts them.
int32 FVoxelScatterCacheManager::NumChunks(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid) const
{
	FVoxelScopeLock ScopeLock(Lock);
	const FOwner* OwnerEntry = Owners.Find(Owner);
	const FNode* Node = OwnerEntry ? OwnerEntry->Nodes.Find(NodeGuid) : nullptr;
	return Node ? Node->KeyToSlot.Num() : 0;
}

int64 FVoxelScatterCacheManager::GetAllocatedSize(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid) const
{
	FVoxelScopeLock ScopeLock(Lock);
	const FOwner* OwnerEntry = Owners.Find(Owner);
	const FNode* Node = OwnerEntry ? OwnerEntry->Nodes.Find(NodeGuid) : nullptr;
	// The sum of the sizes measured when the chunks were added.
	return Node ? Node->AllocatedSize : 0;
}
