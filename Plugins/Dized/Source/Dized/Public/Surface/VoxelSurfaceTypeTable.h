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
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Surface/VoxelSurfaceType.h"

class UVoxelSurfaceTypeInterface;
class UVoxelSmartSurfaceType;
struct FAssetData;

// The compiled form of one smart surface type, shared by every table that lists it. A new record
// replaces it when what the compilation read changes; the replacement keeps Dependency, which is
// invalidated then, so results computed with the old graph are recomputed.
struct FVoxelSmartSurfaceTypeData
{
	FName Name;
	TSharedPtr<FVoxelDependency> Dependency;
	FVoxelNodeEvaluator Evaluator;
	TSharedPtr<FVoxelDependencyTracker> Tracker;
};

// What consumers of surface types need besides the values: which plain surface types are
// invisible and the compiled graph of every smart surface type. A world state takes the current
// table when it is created and evaluates against that one snapshot:
//
//     const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
//     DependencyCollector.AddDependency(*Table->InvisibleSurfacesDependency);
//     if (const TSharedPtr<const FVoxelSmartSurfaceTypeData>* Data = Table->SmartSurfaceTypeToData.Find(Type)) { ... }
//
// A table is immutable once built and may be read from any thread without locks. Get may be
// called from any thread; Refresh runs on the game thread.
class FVoxelSurfaceTypeTable
{
public:
	// Ascending raw values.
	TArray<FVoxelSurfaceType> InvisibleSurfaceTypes;
	// "InvisibleSurfaces": one object for every table, invalidated when the list changes.
	TSharedPtr<FVoxelDependency> InvisibleSurfacesDependency;
	// Every live smart surface type; null data when its graph did not compile.
	TVoxelHashMap<FVoxelSurfaceType, TSharedPtr<const FVoxelSmartSurfaceTypeData>> SmartSurfaceTypeToData;

	// The current table, built on the first call.
	[[nodiscard]] static TSharedRef<const FVoxelSurfaceTypeTable> Get();
	// A new table from the registry; not installed.
	[[nodiscard]] static TSharedRef<const FVoxelSurfaceTypeTable> Build();
	// Game thread: builds a new table, installs it and invalidates "InvisibleSurfaces" when the
	// invisible list changed. Tables already handed out stay as they are.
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

// Keeps the current surface type table and the compiled smart surface types it is built from.
// The current-table pointer is read by workers while the game thread installs new tables, so it
// is only ever copied under its lock.
class FVoxelSurfaceTypeTableManager : public FVoxelSingleton
{
public:
	// The cached record while what its compilation read is unchanged; otherwise a recompiled one
	// keeping the record's dependency. Null when the asset has no usable graph.
	TSharedPtr<const FVoxelSmartSurfaceTypeData> GetSmartSurfaceTypeData(const UVoxelSmartSurfaceType& SmartSurfaceType);

private:
	friend class FVoxelSurfaceTypeTable;

	FVoxelSpinLock TableLock;
	TSharedPtr<const FVoxelSurfaceTypeTable> Table;
	TSharedPtr<FVoxelDependency> InvisibleSurfacesDependency;

	FVoxelSpinLock CacheLock;
	TVoxelHashMap<FVoxelObjectPtr, TSharedPtr<const FVoxelSmartSurfaceTypeData>> SmartSurfaceTypeToData;

	// Game thread: a refresh asked for while one builds runs again after it.
	bool bIsRefreshing = false;
	bool bRefreshAgain = false;

	[[nodiscard]] TSharedRef<const FVoxelSurfaceTypeTable> GetTable();
	[[nodiscard]] TSharedPtr<const FVoxelSurfaceTypeTable> ExchangeTable(const TSharedRef<const FVoxelSurfaceTypeTable>& NewTable);
};
extern FVoxelSurfaceTypeTableManager* GVoxelSurfaceTypeTableManager;
