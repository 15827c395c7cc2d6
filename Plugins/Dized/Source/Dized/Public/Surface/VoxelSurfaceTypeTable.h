#pragma once

#include "CoreMinimal.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelBitArray.h"
#include "Objects/VoxelObjectPtr.h"
#include "Tasks/VoxelFuture.h"
#include "Delegates/Delegate.h"
#include "Misc/Guid.h"
#include "UObject/SoftObjectPath.h"

class UVoxelSurfaceTypeInterface;
struct FVoxelSurfaceType;
struct FAssetData;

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
	// Game thread: builds a new table and installs it; tables already handed out stay as they are.
	static void Refresh();
};

// The process-wide registry of surface types, made at static initialisation and kept until
// shut-down: one table for plain and one for smart surface types, each handing out indices from 1
// in the order assets are first seen, never reused; and the map from asset GUIDs to entries that
// saves are read through. It keeps registered assets alive until they are marked as garbage.
// Assets on disk publish their GUID as the "VoxelSurfaceTypeGuid" asset-registry tag; the
// registry reads the tags so that a save naming an asset that is not loaded says so.
//
//     bool bIsSmart = false, bAdded = false;
//     uint16 Index = 0;
//     GVoxelSurfaceTypeRegistry->FindOrAddSurfaceType(Asset, bIsSmart, Index, bAdded);
//     FVoxelSurfaceType Type;
//     GVoxelSurfaceTypeRegistry->FindSurfaceTypeByGuid(SavedGuid, Type);   // false: unknown
//
// Any thread: one reader/writer spin lock, never held across a call out of the registry.
class FVoxelSurfaceTypeRegistry : public FVoxelSingleton
{
public:
	// 15 bits of index. The smart table stops one short: raw value 65535 ends a blend's layers.
	static constexpr int32 MaxPlainIndex = 32767;
	static constexpr int32 MaxSmartIndex = 32766;

	struct FEntry
	{
		FVoxelObjectPtr Object;
		FName Name;
		FGuid Guid;
	};

	FVoxelSurfaceTypeRegistry();
	~FVoxelSurfaceTypeRegistry() override;

	// Hooks the engine's asset registry: reads the GUID tags of the assets on disk now, or once
	// the asset registry has loaded its files, and follows added and updated assets.
	void Initialize() override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;

	// Index 0 (not smart, not added) for a null asset, one of neither kind and a full table. An
	// asset without a GUID is given one (and its package is dirtied).
	void FindOrAddSurfaceType(const UVoxelSurfaceTypeInterface* Asset, bool& bOutIsSmart, uint16& OutIndex, bool& bOutAdded);
	// A zero GUID is true and leaves Type alone; an unknown one is reported and false.
	bool FindSurfaceTypeByGuid(const FGuid& Guid, FVoxelSurfaceType& Type);
	// Refreshes the surface type table on the game thread; the future completes after it.
	FVoxelFuture OnSurfaceTypeAdded(uint16 RawValue);

	void ScanAssetRegistry();
	void AddAssetData(const FAssetData& AssetData);

	// Copies of the entry of a raw value; false for null and for an index past its table.
	bool GetEntry(uint16 RawValue, FEntry& OutEntry);
	// The live bits of both tables, copied under the lock.
	void GetLiveIndices(FVoxelBitArray& OutPlain, FVoxelBitArray& OutSmart);

private:
	struct FTable
	{
		TArray<FEntry> Entries;
		TVoxelHashMap<UObject*, uint16> ObjectToIndex;
		FVoxelBitArray LiveIndices;
	};
	struct FGuidEntry
	{
		uint8 bIsSmart = 0;
		uint16 Index = 0;
	};

	FVoxelRWSpinLock Lock;
	FTable SurfaceTypeAssets;
	FTable SmartSurfaceTypes;
	TVoxelHashMap<FGuid, FGuidEntry> GuidToSurfaceType;
	TVoxelHashMap<FGuid, FSoftObjectPath> GuidToUnloadedAssetPath;

	FDelegateHandle FilesLoadedHandle;
	FDelegateHandle AssetAddedHandle;
	FDelegateHandle AssetUpdatedHandle;

	uint16 FindOrAddInTable(FTable& Table, bool bIsSmart, UVoxelSurfaceTypeInterface& Asset, bool& bOutAdded);
};
extern FVoxelSurfaceTypeRegistry* GVoxelSurfaceTypeRegistry;

// Holds the current table.
class FVoxelSurfaceTypeTableHolder : public FVoxelSingleton
{
public:
	TSharedRef<const FVoxelSurfaceTypeTable> GetTable();

private:
	friend class FVoxelSurfaceTypeTable;

	FVoxelSpinLock Lock;
	TSharedPtr<const FVoxelSurfaceTypeTable> Table;
};
extern FVoxelSurfaceTypeTableHolder* GVoxelSurfaceTypeTableHolder;
