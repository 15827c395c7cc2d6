/*
 * Gives each task context a slot and a serial, and lists references to the live ones. Register
 * pops the free list before it grows Slots and NextFree, which grow together so one index serves
 * both.
 */
#include "VoxelTaskContextRegistry.h"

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
		FirstFree = NextFree[Index];
		NextFree[Index] = -1;
	}
	else
	{
		Index = Slots.Add(nullptr);
		NextFree.Add(-1);
	}
	Slots[Index] = &Context;
	++NumLive;
	// fetch_add returns the old value, so the first serial is 1.
	Context.SelfRef = FVoxelTaskContextWeakRef(Index, SerialCounter.fetch_add(1) + 1);
	Lock.WriteUnlock();
}

void FVoxelTaskContextRegistry::UnregisterLocked(FVoxelTaskContext& Context)
{
	const int32 Index = Context.SelfRef.Index;
	// Also catches a second unregister, since the first one sets the index to -1.
	check(Index >= 0 && Index < Slots.Num() && Slots[Index] == &Context);
	Slots[Index] = nullptr;
	NextFree[Index] = FirstFree;
	// Freeing slot 2 and then 5 leaves FirstFree at 5 and NextFree[5] at 2, so 5 is reused first.
	FirstFree = Index;
	--NumLive;
	Context.SelfRef.Index = -1;
}

TArray<FVoxelTaskContextWeakRef> FVoxelTaskContextRegistry::GetAllWeakRefs()
{
	TArray<FVoxelTaskContextWeakRef> Result;
	FVoxelScopeReadLock ReadLock(Lock);
	Result.Reserve(NumLive);
	for (const FVoxelTaskContext* Context : Slots)
	{
		if (Context)
		{
			Result.Add(Context->SelfRef);
		}
	}
	return Result;
}
