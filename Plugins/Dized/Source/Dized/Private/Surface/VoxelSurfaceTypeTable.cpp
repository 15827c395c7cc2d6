/*
 * Gives each surface type asset a lasting index, finds assets by GUID for saves, and publishes a
 * const table that readers share. Plain and smart types have separate index ranges, joined in a
 * raw value of index * 2, plus 1 for smart. Loaded assets enter through FindOrAddSurfaceType,
 * while asset registry events record the paths of those not registered yet. After an addition,
 * OnSurfaceTypeAdded rebuilds the table on the game thread. Entries are appended and not removed,
 * so a raw value keeps its meaning.
 */
#include "Surface/VoxelSurfaceTypeTable.h"

#include "Surface/VoxelSurfaceType.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "AssetRegistry/AssetRegistryModule.h"
#include "Messages/VoxelMessage.h"
#include "Modules/ModuleManager.h"
#include "Stats/Stats.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/GCObject.h"

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTable::Get()
{
	return GVoxelSurfaceTypeTableManager->GetTable();
}

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTable::Build()
{
	return MakeShared<const FVoxelSurfaceTypeTable>();
}

// The new table is built before the lock is taken, so other threads keep getting the old one until
// the swap. The old table comes back from the exchange and is released here, outside the lock.
void FVoxelSurfaceTypeTable::Refresh()
{
	check(IsInGameThread());
	(void)GVoxelSurfaceTypeTableManager->ExchangeTable(Build());
}

TSharedPtr<const FVoxelSmartSurfaceTypeData> FVoxelSurfaceTypeTableManager::GetSmartSurfaceTypeData(const UVoxelSmartSurfaceType& SmartSurfaceType)
{
	return nullptr;
}

TSharedRef<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTableManager::GetTable()
{
	TableLock.Lock();
	// The first caller builds the table under the lock, so concurrent callers share one. Building
	// must therefore not call GetTable, which would find Table still null.
	if (!Table)
	{
		Table = FVoxelSurfaceTypeTable::Build();
	}
	const TSharedRef<const FVoxelSurfaceTypeTable> Result = Table.ToSharedRef();
	TableLock.Unlock();
	return Result;
}

TSharedPtr<const FVoxelSurfaceTypeTable> FVoxelSurfaceTypeTableManager::ExchangeTable(const TSharedRef<const FVoxelSurfaceTypeTable>& NewTable)
{
	TableLock.Lock();
	TSharedPtr<const FVoxelSurfaceTypeTable> OldTable = MoveTemp(Table);
	Table = NewTable;
	TableLock.Unlock();
	return OldTable;
}

namespace
{
	// Must match the tag name written by UVoxelSurfaceTypeInterface::GetAssetRegistryTags.
	const FName GuidTagName(TEXT("VoxelSurfaceTypeGuid"));
}

FVoxelSurfaceTypeRegistry::FVoxelSurfaceTypeRegistry()
{
	// Index 0 of each table names no asset: raw values 0 and 1 are the null surface type.
	for (FTable* Table : {&SurfaceTypeAssets, &SmartSurfaceTypes})
	{
		Table->Entries.Add(FEntry());
		Table->LiveIndices.Add(false);
	}
}

FVoxelSurfaceTypeRegistry::~FVoxelSurfaceTypeRegistry()
{
	// AssetAddedHandle is set by Initialize, so an invalid one means nothing was bound. Otherwise
	// the raw delegates must go, or the asset registry would call a destroyed object.
	if (!AssetAddedHandle.IsValid())
	{
		return;
	}
	IAssetRegistry& AssetRegistry = IAssetRegistry::GetChecked();
	AssetRegistry.OnFilesLoaded().Remove(FilesLoadedHandle);
	AssetRegistry.OnAssetAdded().Remove(AssetAddedHandle);
	AssetRegistry.OnAssetUpdatedOnDisk().Remove(AssetUpdatedHandle);
}

void FVoxelSurfaceTypeRegistry::Initialize()
{
	IAssetRegistry& AssetRegistry = FModuleManager::LoadModuleChecked<FAssetRegistryModule>(TEXT("AssetRegistry")).Get();
	// While the asset registry is still loading, a query would miss assets, so the scan waits for
	// OnFilesLoaded.
	if (AssetRegistry.IsLoadingAssets())
	{
		FilesLoadedHandle = AssetRegistry.OnFilesLoaded().AddRaw(this, &FVoxelSurfaceTypeRegistry::ScanAssetRegistry);
	}
	else
	{
		ScanAssetRegistry();
	}
	AssetAddedHandle = AssetRegistry.OnAssetAdded().AddRaw(this, &FVoxelSurfaceTypeRegistry::AddAssetData);
	AssetUpdatedHandle = AssetRegistry.OnAssetUpdatedOnDisk().AddRaw(this, &FVoxelSurfaceTypeRegistry::AddAssetData);
}

void FVoxelSurfaceTypeRegistry::ScanAssetRegistry()
{
	IAssetRegistry& AssetRegistry = IAssetRegistry::GetChecked();
	// Once is enough: later assets arrive through the added and updated events.
	AssetRegistry.OnFilesLoaded().Remove(FilesLoadedHandle);
	FilesLoadedHandle = FDelegateHandle();

	FARFilter Filter;
	Filter.ClassPaths.Add(FTopLevelAssetPath(UVoxelSurfaceTypeInterface::StaticClass()));
	Filter.bRecursiveClasses = true;
	Filter.bRecursivePaths = false;
	Filter.bIncludeOnlyOnDiskAssets = false;

	TArray<FAssetData> Assets;
	AssetRegistry.GetAssets(Filter, Assets);
	for (const FAssetData& Asset : Assets)
	{
		AddAssetData(Asset);
	}
}

void FVoxelSurfaceTypeRegistry::AddAssetData(const FAssetData& AssetData)
{
	const UClass* Class = AssetData.GetClass();
	// The added and updated events fire for assets of every kind, and GetClass gives null when the
	// class is not loaded.
	if (!Class || !Class->IsChildOf(UVoxelSurfaceTypeInterface::StaticClass()))
	{
		return;
	}

	FString GuidString;
	if (!AssetData.GetTagValue(GuidTagName, GuidString))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Surface Type {0} has no GUID asset registry tag. Re-save it to fix."), AssetData.AssetName.ToString());
		return;
	}

	FGuid Guid;
	if (!FGuid::Parse(GuidString, Guid) || !Guid.IsValid())
	{
		return;
	}

	Lock.WriteLock();
	// A GUID sits in at most one of the two maps: registered ones are not added here, and
	// FindOrAddInTable removes the path once the asset is registered.
	if (!GuidToSurfaceType.Find(Guid))
	{
		GuidToUnloadedAssetPath.Add(Guid, AssetData.GetSoftObjectPath());
	}
	Lock.WriteUnlock();
}

void FVoxelSurfaceTypeRegistry::AddReferencedObjects(FReferenceCollector& Collector)
{
	// A write lock, since collected assets are removed from ObjectToIndex during the walk.
	Lock.WriteLock();
	for (FTable* Table : {&SurfaceTypeAssets, &SmartSurfaceTypes})
	{
		for (int32 Element = 0; Element < Table->ObjectToIndex.Num();)
		{
			UObject* const Key = Table->ObjectToIndex.GetElement(Element).Key;
			// The collector may null the reference it is given; a local copy leaves the key intact
			// for the removal below.
			UObject* Object = Key;
			Collector.AddReferencedObject(Object);
			if (Object)
			{
				Element++;
				continue;
			}
			// Marked as garbage: the entry and its GUID stay, the index is never handed out again.
			// The removal moves the last element here, which is looked at next.
			Table->LiveIndices.ClearBit(Table->ObjectToIndex.GetElement(Element).Value);
			Table->ObjectToIndex.Remove(Key);
		}
	}
	Lock.WriteUnlock();
}

void FVoxelSurfaceTypeRegistry::FindOrAddSurfaceType(const UVoxelSurfaceTypeInterface* Asset, bool& bOutIsSmart, uint16& OutIndex, bool& bOutAdded)
{
	bOutIsSmart = false;
	OutIndex = 0;
	bOutAdded = false;
	if (!Asset)
	{
		return;
	}

	// Registration repairs the asset it is handed, whoever holds it as const.
	UVoxelSurfaceTypeInterface& MutableAsset = const_cast<UVoxelSurfaceTypeInterface&>(*Asset);
	if (!MutableAsset.Guid.IsValid())
	{
		MutableAsset.Guid = FGuid::NewGuid();
		MutableAsset.MarkPackageDirty();
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Surface Type {0} does not have a valid GUID."), Asset);
	}

	if (Asset->IsA<UVoxelSurfaceTypeAsset>())
	{
		OutIndex = FindOrAddInTable(SurfaceTypeAssets, false, MutableAsset, bOutAdded);
	}
	else if (Asset->IsSmartSurfaceType())
	{
		bOutIsSmart = true;
		OutIndex = FindOrAddInTable(SmartSurfaceTypes, true, MutableAsset, bOutAdded);
	}
	// Without this a full smart table would yield raw value 1 instead of 0.
	if (OutIndex == 0)
	{
		bOutIsSmart = false;
	}
}

uint16 FVoxelSurfaceTypeRegistry::FindOrAddInTable(FTable& Table, const bool bIsSmart, UVoxelSurfaceTypeInterface& Asset, bool& bOutAdded)
{
	UObject* const Key = &Asset;

	// Assets already registered take only the read lock. The index is copied out because another
	// thread may change the map once the lock is released.
	Lock.ReadLock();
	const uint16* Existing = Table.ObjectToIndex.Find(Key);
	const uint16 FoundIndex = Existing ? *Existing : 0;
	Lock.ReadUnlock();
	if (FoundIndex != 0)
	{
		return FoundIndex;
	}

	Lock.WriteLock();
	// Another thread may have added the asset between the two locks, and adding it twice would
	// give it two indices. bOutAdded stays false, so only the call that did the adding reports it.
	if (const uint16* Added = Table.ObjectToIndex.Find(Key))
	{
		const uint16 Index = *Added;
		Lock.WriteUnlock();
		return Index;
	}

	// Past the last index a raw value would wrap onto another type; the last smart raw value ends
	// the layers of a blend.
	const int32 MaxIndex = bIsSmart ? MaxSmartIndex : MaxPlainIndex;
	// Slot 0 is reserved, so Entries.Num() is the next index: with a limit of 10, 11 entries hold
	// 10 assets and the next one is refused.
	if (Table.Entries.Num() > MaxIndex)
	{
		Lock.WriteUnlock();
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Surface Type {0} cannot be registered: there are already {1} surface types of its kind."), &Asset, FString::FromInt(MaxIndex));
		return 0;
	}

	const uint16 Index = uint16(Table.Entries.Num());
	FEntry& Entry = Table.Entries.AddDefaulted_GetRef();
	Entry.Object = FVoxelObjectPtr(&Asset);
	Entry.Name = Asset.GetFName();
	Entry.Guid = Asset.Guid;
	Table.ObjectToIndex.Add(Key, Index);
	Table.LiveIndices.Add(true);

	FName CollidingName;
	if (FGuidEntry* Mapped = GuidToSurfaceType.Find(Entry.Guid))
	{
		FTable& MappedTable = Mapped->bIsSmart ? SmartSurfaceTypes : SurfaceTypeAssets;
		if (MappedTable.LiveIndices[Mapped->Index])
		{
			// Two live assets with one GUID: saves keep naming the first.
			CollidingName = MappedTable.Entries[Mapped->Index].Name;
		}
		else
		{
			// The GUID's asset is gone (a reloaded asset is a new object): saves now mean this one.
			*Mapped = FGuidEntry{uint8(bIsSmart), Index};
		}
	}
	else
	{
		GuidToSurfaceType.Add(Entry.Guid, FGuidEntry{uint8(bIsSmart), Index});
	}
	GuidToUnloadedAssetPath.Remove(Entry.Guid);
	Lock.WriteUnlock();

	// Reported after unlocking, which keeps message formatting out of the write lock.
	if (!CollidingName.IsNone())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Surface Type {0} GUID collides with Surface Type {1}. Regenerate the GUID in one of the assets."), &Asset, CollidingName.ToString());
	}
	bOutAdded = true;
	return Index;
}

bool FVoxelSurfaceTypeRegistry::FindSurfaceTypeByGuid(const FGuid& Guid, FVoxelSurfaceType& Type)
{
	// A GUID that is not set counts as success and leaves Type untouched, so the caller's initial
	// value stands.
	if (!Guid.IsValid())
	{
		return true;
	}

	Lock.ReadLock();
	// What is needed is copied out under the lock; afterwards Mapped and UnloadedPath are only
	// compared with null, as the map memory may have moved.
	const FGuidEntry* Mapped = GuidToSurfaceType.Find(Guid);
	const FGuidEntry Found = Mapped ? *Mapped : FGuidEntry();
	const FSoftObjectPath* UnloadedPath = Mapped ? nullptr : GuidToUnloadedAssetPath.Find(Guid);
	const FString Path = UnloadedPath ? UnloadedPath->ToString() : FString();
	Lock.ReadUnlock();

	if (Mapped)
	{
		// Index 5 of a smart type gives 5 << 1 | 1 = 11, which GetEntry splits back into table and
		// index.
		Type = FVoxelSurfaceType::FromRawValue(uint16(Found.Index << 1 | Found.bIsSmart));
		return true;
	}
	if (UnloadedPath)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Surface Type {0} is referenced by a save but is not loaded. Hard-reference it from your GameInstance (or any always-loaded object) so it loads before the save is applied."), Path);
	}
	else
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to find surface type with GUID {0}. The asset may have been deleted, or it has not been re-saved since the GUID asset registry tag was added."), Guid.ToString(EGuidFormats::Digits));
	}
	return false;
}

FVoxelFuture FVoxelSurfaceTypeRegistry::OnSurfaceTypeAdded(const uint16 RawValue)
{
	const auto Refresh = [RawValue]
	{
		const FString Label = TEXT("AddSurface ") + FVoxelSurfaceType::FromRawValue(RawValue).GetName();
		TRACE_CPUPROFILER_EVENT_SCOPE_STR(*Label);
		FVoxelSurfaceTypeTable::Refresh();
	};
	// Refresh checks for the game thread. There it runs at once and nothing is left to wait for;
	// elsewhere the future completes after the new table is in place.
	if (IsInGameThread())
	{
		Refresh();
		return FVoxelFuture();
	}

	const FVoxelPromise Promise;
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [Refresh, Promise]
	{
		Refresh();
		Promise.Set();
	});
	return Promise.GetFuture();
}

// Entries outlive their assets, so success does not mean that the entry's Object still resolves.
bool FVoxelSurfaceTypeRegistry::GetEntry(const uint16 RawValue, FEntry& OutEntry)
{
	if (RawValue < 2)
	{
		return false;
	}
	const FTable& Table = (RawValue & 1) ? SmartSurfaceTypes : SurfaceTypeAssets;
	const int32 Index = RawValue >> 1;

	Lock.ReadLock();
	const bool bValid = Index < Table.Entries.Num();
	if (bValid)
	{
		OutEntry = Table.Entries[Index];
	}
	Lock.ReadUnlock();
	return bValid;
}

void FVoxelSurfaceTypeRegistry::GetLiveIndices(FVoxelBitArray& OutPlain, FVoxelBitArray& OutSmart)
{
	// Both arrays are copied under one lock, so they describe the same moment.
	Lock.ReadLock();
	OutPlain = SurfaceTypeAssets.LiveIndices;
	OutSmart = SmartSurfaceTypes.LiveIndices;
	Lock.ReadUnlock();
}
