#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/VoxelBitArray.h"
#include "Tasks/VoxelTaskContext.h"

// Every live task context, by slot. A weak reference names a slot and the serial its context got
// there; a freed slot is reused with a new serial, so old references fail to pin.
class FVoxelTaskContextRegistry
{
public:
	static FVoxelTaskContextRegistry& Get();

	FVoxelRWSpinLock Lock;

	// Under the write lock: gives the context a slot and a serial.
	void Register(FVoxelTaskContext& Context);
	// The caller holds the write lock.
	void UnregisterLocked(FVoxelTaskContext& Context);

	// The caller holds a lock; null for a free or out-of-range slot.
	FVoxelTaskContext* GetContextLocked(int32 Index) const
	{
		return Occupancy.IsValidIndex(Index) && Occupancy[Index] ? Slots[Index].Context : nullptr;
	}

	TArray<FVoxelTaskContextWeakRef> GetAllWeakRefs();

	int32 GetNumLive() const
	{
		return NumLive;
	}

private:
	int32 NumLive = 0;
	int32 FirstFree = -1;
	// A slot holds its context while its bit is set, else the index of the next free slot.
	union FSlot
	{
		FVoxelTaskContext* Context;
		int32 NextFree;
	};
	FVoxelBitArray Occupancy;
	TArray<FSlot> Slots;
	std::atomic<int32> SerialCounter{0};
};
