/*
 * Hands out and reclaims the slots behind weak references to task contexts. Freed slots form a
 * last-in, first-out list threaded through Slots itself and headed by FirstFree, while Occupancy
 * tells which union member a slot holds. Registering and unregistering change all of these
 * together and need the write lock; listing the references takes only the read lock.
 */
#include "Tasks/VoxelTaskContextRegistry.h"

FVoxelTaskContextRegistry& FVoxelTaskContextRegistry::Get()
{
	// Never destroyed: contexts may still unregister while static objects are torn down.
	static FVoxelTaskContextRegistry* Registry = new FVoxelTaskContextRegistry();
	return *Registry;
}

namespace
{
	// Created at static initialisation, before any context can be.
	[[maybe_unused]] FVoxelTaskContextRegistry& GVoxelTaskContextRegistryInit = FVoxelTaskContextRegistry::Get();
}

void FVoxelTaskContextRegistry::Register(FVoxelTaskContext& Context)
{
	Lock.WriteLock();
	int32 Index;
	if (FirstFree != -1)
	{
		Index = FirstFree;
		// Read before Context is stored below: both share the slot's union.
		FirstFree = Slots[Index].NextFree;
		Occupancy.SetBit(Index);
	}
	else
	{
		Index = Slots.AddUninitialized();
		verify(Occupancy.Add(true) == Index);
	}
	Slots[Index].Context = &Context;
	++NumLive;
	// fetch_add returns the old value, so the first serial handed out is 1.
	Context.SelfRef = FVoxelTaskContextWeakRef(Index, SerialCounter.fetch_add(1) + 1);
	Lock.WriteUnlock();
}

void FVoxelTaskContextRegistry::UnregisterLocked(FVoxelTaskContext& Context)
{
	const int32 Index = Context.SelfRef.Index;
	check(GetContextLocked(Index) == &Context);
	Occupancy.ClearBit(Index);
	Slots[Index].NextFree = FirstFree;
	FirstFree = Index;
	--NumLive;
	// A second unregister would now fail the check above, as slot -1 holds no context.
	Context.SelfRef.Index = -1;
}

TArray<FVoxelTaskContextWeakRef> FVoxelTaskContextRegistry::GetAllWeakRefs()
{
	TArray<FVoxelTaskContextWeakRef> Result;
	FVoxelScopeReadLock ReadLock(Lock);
	Result.Reserve(NumLive);
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		if (Occupancy[Index])
		{
			Result.Add(Slots[Index].Context->SelfRef);
		}
	}
	return Result;
}
