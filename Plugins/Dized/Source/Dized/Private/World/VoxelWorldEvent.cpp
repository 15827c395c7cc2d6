/*
 * Runs delegates last to first from a copy, so callbacks may change the list.
 */
#include "World/VoxelWorldEvent.h"

void FVoxelWorldEventList::Broadcast() const
{
	if (Delegates.Num() == 0)
	{
		return;
	}
	const TArray<FOnVoxelWorldEvent> Copy = Delegates;
	for (int32 Index = Copy.Num() - 1; Index >= 0; --Index)
	{
		Copy[Index].ExecuteIfBound();
	}
}
