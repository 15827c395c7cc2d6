#pragma once

#include "CoreMinimal.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"

// The table of surface types queries carry, and the registry it is built from. No surface-type
// assets exist yet, so the table is empty; it is shared, read-only for its users, from any thread.
//
//     const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
class FVoxelSurfaceTypeTable
{
public:
	int32 Num() const
	{
		return 0;
	}

	static TSharedRef<const FVoxelSurfaceTypeTable> Get();
};

// The process-wide registry of surface types, made at static initialisation and kept for the
// life of the process.
class FVoxelSurfaceTypeRegistry
{
};
extern FVoxelSurfaceTypeRegistry* GVoxelSurfaceTypeRegistry;

// Holds the current table.
class FVoxelSurfaceTypeTableHolder : public FVoxelSingleton
{
public:
	TSharedRef<const FVoxelSurfaceTypeTable> GetTable();

private:
	FVoxelSpinLock Lock;
	TSharedPtr<const FVoxelSurfaceTypeTable> Table;
};
extern FVoxelSurfaceTypeTableHolder* GVoxelSurfaceTypeTableHolder;
