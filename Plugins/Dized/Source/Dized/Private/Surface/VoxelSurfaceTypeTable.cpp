#include "Surface/VoxelSurfaceTypeTable.h"

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTable::Get()
{
	return GVoxelSurfaceTypeTableHolder->GetTable();
}

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTableHolder::GetTable()
{
	Lock.Lock();
	if (!Table)
	{
		Table = MakeShared<const FVoxelSurfaceTypeTable>();
	}
	const TSharedRef<const FVoxelSurfaceTypeTable> Result = Table.ToSharedRef();
	Lock.Unlock();
	return Result;
}
