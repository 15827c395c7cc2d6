#pragma once

#include "CoreMinimal.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"

class UVoxelSurfaceTypeInterface;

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
// life of the process: one table for plain and one for smart surface types, each handing out
// indices from 1 in the order assets are first seen, never reused. Any thread (one lock).
class FVoxelSurfaceTypeRegistry
{
public:
	// The asset's index in the table of its kind; 0 for a null asset and once a table is full.
	uint16 FindOrAddSurfaceType(const UVoxelSurfaceTypeInterface* Asset, bool& bOutIsSmart);
	// The object name of an entry; empty for an index never handed out.
	FString GetName(bool bIsSmart, uint16 Index);
	// The asset of an entry; null for an index never handed out.
	FVoxelObjectPtr GetObject(bool bIsSmart, uint16 Index);

private:
	struct FTable
	{
		TArray<FString> Names;
		TVoxelHashMap<FVoxelObjectPtr, uint16> ObjectToIndex;
	};
	FVoxelSpinLock Lock;
	FTable Tables[2];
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
