#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "VoxelMinimal/VoxelTaskContext.h"

/**
 * Every live task context, by slot. A weak reference names a slot and the serial its context got
 * there; a freed slot is reused with a new serial, so old references fail to pin.
 */
class FVoxelTaskContextRegistry
{
public:
	static FVoxelTaskContextRegistry& Get();

	FVoxelRWSpinLock Lock;

	/** Under the write lock: gives the context a slot and a serial. */
	void Register(FVoxelTaskContext& Context);
	/** The caller holds the write lock. */
	void UnregisterLocked(FVoxelTaskContext& Context);

	/** The caller holds a lock; null for a free or out-of-range slot. */
	FVoxelTaskContext* GetContextLocked(int32 Index) const
	{
		return Index >= 0 && Index < Slots.Num() ? Slots[Index] : nullptr;
	}

	TArray<FVoxelTaskContextWeakRef> GetAllWeakRefs();

	int32 GetNumLive() const
	{
		return NumLive;
	}

private:
	int32 NumLive = 0;
	int32 FirstFree = -1;
	// A free slot holds null; NextFree links the free slots.
	TArray<FVoxelTaskContext*> Slots;
	TArray<int32> NextFree;
	std::atomic<int32> SerialCounter{0};
};
