/*
 * Hands out a process-wide index for each parameter name, counting uniform and buffer parameters
 * separately from 0. Queries use these indices as positions in their parameter arrays, so an index
 * stays fixed once given. A spin lock guards the shared tables.
 */
#include "Runtime/VoxelGraphParameterManager.h"

FVoxelGraphParameterManager& FVoxelGraphParameterManager::Get()
{
	static FVoxelGraphParameterManager Manager;
	return Manager;
}

int32 FVoxelGraphParameterManager::FindOrAddIndex(TMap<FName, int32>& Names, const FName Name, const FVoxelGraphBufferParameterOperations* Operations)
{
	FVoxelScopeLock Lock(SpinLock);
	// A known name keeps its index and its first operations; the ones passed now are ignored.
	if (const int32* Existing = Names.Find(Name))
	{
		return *Existing;
	}
	const int32 Index = Names.Num();
	Names.Add(Name, Index);
	if (Operations)
	{
		// Stays parallel to BufferNames: the third buffer name gets index 2 and grows this array
		// to 3.
		BufferOperations.SetNum(Index + 1);
		BufferOperations[Index] = *Operations;
	}
	return Index;
}

int32 FVoxelGraphParameterManager::GetUniformIndex(const FName Name)
{
	return FindOrAddIndex(UniformNames, Name, nullptr);
}

int32 FVoxelGraphParameterManager::GetBufferIndex(const FName Name, const FVoxelGraphBufferParameterOperations& Operations)
{
	return FindOrAddIndex(BufferNames, Name, &Operations);
}

int32 FVoxelGraphParameterManager::NumUniformParameters()
{
	SpinLock.Lock();
	const int32 Num = UniformNames.Num();
	SpinLock.Unlock();
	return Num;
}

int32 FVoxelGraphParameterManager::NumBufferParameters()
{
	SpinLock.Lock();
	const int32 Num = BufferNames.Num();
	SpinLock.Unlock();
	return Num;
}

FVoxelGraphBufferParameterOperations FVoxelGraphParameterManager::GetBufferOperations(const int32 Index)
{
	SpinLock.Lock();
	// Copied under the lock, because a later registration may reallocate the array.
	const FVoxelGraphBufferParameterOperations Operations = BufferOperations[Index];
	SpinLock.Unlock();
	return Operations;
}
