#include "Runtime/VoxelGraphParameterManager.h"

FVoxelGraphParameterManager& FVoxelGraphParameterManager::Get()
{
	static FVoxelGraphParameterManager Manager;
	return Manager;
}

int32 FVoxelGraphParameterManager::GetUniformIndex(const FName Name)
{
	SpinLock.Lock();
	int32 Index;
	if (const int32* Existing = UniformNames.Find(Name))
	{
		Index = *Existing;
	}
	else
	{
		Index = UniformNames.Num();
		UniformNames.Add(Name, Index);
	}
	SpinLock.Unlock();
	return Index;
}

int32 FVoxelGraphParameterManager::GetBufferIndex(const FName Name, const FVoxelGraphBufferParameterOperations& Operations)
{
	SpinLock.Lock();
	int32 Index;
	if (const int32* Existing = BufferNames.Find(Name))
	{
		Index = *Existing;
	}
	else
	{
		Index = BufferNames.Num();
		BufferNames.Add(Name, Index);
		BufferOperations.SetNum(Index + 1);
		BufferOperations[Index] = Operations;
	}
	SpinLock.Unlock();
	return Index;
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
	const FVoxelGraphBufferParameterOperations Operations = BufferOperations[Index];
	SpinLock.Unlock();
	return Operations;
}
