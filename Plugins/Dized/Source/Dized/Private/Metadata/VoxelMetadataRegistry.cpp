/*
 * Gives each metadata asset an index and caches what the asset says about itself, so that
 * references can be resolved from the cache. Entries sit in fixed-size chunks that are freed only
 * with the registry, so an entry keeps its address as others are added. Lock guards the count and
 * the maps; ObjectsLock, taken inside Lock when registering, guards the array that keeps assets
 * from being garbage collected. The asset registry is also watched for GUIDs of assets not
 * registered yet, which lets a failed lookup name the asset to load.
 */
#include "Metadata/VoxelMetadataRegistry.h"

#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Metadata/VoxelMetadataObjectPinType.h"
#include "UObject/UObjectHash.h"
#include "Messages/VoxelMessage.h"
#include "Math/VoxelOctahedron.h"
#include "Utilities/VoxelArrayUtilities.h"
#include "UObject/GCObject.h"
#include "AssetRegistry/AssetRegistryModule.h"
#include "AssetRegistry/ARFilter.h"
#include "Modules/ModuleManager.h"

FVoxelMetadataRegistry::FVoxelMetadataRegistry()
	: Chunks(new std::atomic<FEntry*>[MaxChunks])
{
	// Registration tests these pointers for null and the destructor frees them, so they cannot
	// start uninitialized.
	for (int32 Chunk = 0; Chunk < MaxChunks; Chunk++)
	{
		Chunks[Chunk].store(nullptr, std::memory_order_relaxed);
	}
}

FVoxelMetadataRegistry::~FVoxelMetadataRegistry()
{
	// Unsubscribes first, since the callbacks hold a raw pointer to this registry. The handles
	// exist only once Initialize has run.
	if (IAssetRegistry* AssetRegistry = AssetRegistryHandles.IsValid() ? IAssetRegistry::Get() : nullptr)
	{
		AssetRegistry->OnFilesLoaded().Remove(*AssetRegistryHandles->FilesLoaded);
		AssetRegistry->OnAssetAdded().Remove(AssetRegistryHandles->AssetAdded);
		AssetRegistry->OnAssetUpdatedOnDisk().Remove(AssetRegistryHandles->AssetUpdatedOnDisk);
	}
	// Entries were constructed in place in raw memory, so their destructors run by hand before the
	// chunks are freed. Unused chunks are null, which Free accepts.
	for (int32 Index = 0; Index < Num; Index++)
	{
		Chunks[Index / NumPerChunk].load(std::memory_order_relaxed)[Index % NumPerChunk].~FEntry();
	}
	for (int32 Chunk = 0; Chunk < MaxChunks; Chunk++)
	{
		FMemory::Free(Chunks[Chunk].load(std::memory_order_relaxed));
	}
	delete[] Chunks;
}

void FVoxelMetadataRegistry::AddReferencedObjects(FReferenceCollector& Collector)
{
	// Taking only ObjectsLock lets garbage collection go on without waiting for a whole
	// registration under Lock.
	FVoxelScopeLock ScopeLock(ObjectsLock);
	Collector.AddReferencedObjects(Objects);
}

int32 FVoxelMetadataRegistry::FindOrAddMetadata(const FVoxelObjectPtr& Metadata)
{
	if (Metadata.ObjectIndex == 0 && Metadata.SerialNumber == 0)
	{
		return -1;
	}
	{
		FVoxelScopeReadLock ScopeLock(Lock);
		if (const int32* Existing = ObjectToIndex.Find(Metadata))
		{
			return *Existing;
		}
	}

	FVoxelScopeWriteLock ScopeLock(Lock);
	// Another thread may have registered the asset between the two locks; without this second look
	// it would get two indices.
	if (const int32* Existing = ObjectToIndex.Find(Metadata))
	{
		return *Existing;
	}
	UVoxelMetadata* Asset = Cast<UVoxelMetadata>(Metadata.Resolve());
	if (!Asset)
	{
		return -1;
	}
	if (Num >= MaxEntries)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Metadata {0} cannot be registered: too many metadata assets"), Asset);
		return -1;
	}
	if (!Asset->Guid.IsValid())
	{
		// The new GUID lasts only if the asset is saved, hence the dirty mark.
		Asset->Guid = FGuid::NewGuid();
		Asset->MarkPackageDirty();
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Metadata {0} does not have a valid GUID."), Asset->GetName());
	}
	{
		FVoxelScopeLock ObjectsScopeLock(ObjectsLock);
		Objects.Add(Asset);
	}

	const int32 Index = Num;
	// If NumPerChunk were 64, index 130 would be place 2 of chunk 2. The first entry of a chunk
	// allocates it.
	std::atomic<FEntry*>& ChunkSlot = Chunks[Index / NumPerChunk];
	if (Index % NumPerChunk == 0 && !ChunkSlot.load(std::memory_order_relaxed))
	{
		ChunkSlot.store(static_cast<FEntry*>(FMemory::Malloc(sizeof(FEntry) * NumPerChunk, alignof(FEntry))), std::memory_order_release);
	}
	FEntry* Entry = new (ChunkSlot.load(std::memory_order_relaxed) + Index % NumPerChunk) FEntry();
	Entry->Metadata = Metadata;
	RefreshEntry(*Entry);
	Num++;

	ObjectToIndex.Add(Metadata, Index);
	// The first asset to claim a GUID keeps it. The second still gets its own index, but a
	// reference to it saved by GUID loads as the first.
	if (const int32* Colliding = GuidToIndex.Find(Asset->Guid))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error,
			TEXT("Metadata {0} GUID is colliding with metadata asset {1}. Regenerate the GUID in one of the assets."),
			Asset->GetName(), GetEntry(*Colliding).Name.ToString());
	}
	else
	{
		GuidToIndex.Add(Asset->Guid, Index);
	}
	GuidToUnloadedAssetPath.Remove(Asset->Guid);
	return Index;
}

void FVoxelMetadataRegistry::RefreshEntry(FEntry& Entry)
{
	const UVoxelMetadata* Asset = Cast<UVoxelMetadata>(Entry.Metadata.Resolve());
	if (!Asset)
	{
		// The entry keeps the values it cached last.
		return;
	}
	const FVoxelPinValue DefaultValue = Asset->GetDefaultValue();
	Entry.Name = Asset->GetFName();
	Entry.Guid = Asset->Guid;
	Entry.InnerType = Asset->GetInnerType();
	Entry.DefaultValue = DefaultValue;
	if (Entry.InnerType == FVoxelPinType::Make<FVoxelOctahedron>() && DefaultValue.IsUniformStruct(TBaseStructure<FVector>::Get()))
	{
		// Normals are edited as vectors and stored as octahedra.
		const FVector Normal = DefaultValue.Get<FVector>();
		const float X = float(Normal.X);
		const float Y = float(Normal.Y);
		const float Z = float(Normal.Z);
		const TArray<FVoxelOctahedron> Octahedrons = FVoxelUtilities::MakeOctahedrons({&X, 1}, {&Y, 1}, {&Z, 1});
		Entry.DefaultRuntimeValue = FVoxelRuntimePinValue::Make(Octahedrons[0]);
	}
	else
	{
		Entry.DefaultRuntimeValue = FVoxelRuntimePinValue::MakeFromPinValue(Entry.InnerType, DefaultValue);
	}
	Entry.GPUType = Asset->GetGPUType();
	Entry.Callbacks = Asset->GetCallbacks();
}

bool FVoxelMetadataRegistry::FindMetadataByGuid(const FGuid& Guid, FVoxelMetadataRef& Ref)
{
	// An invalid GUID is how a null reference is saved, so it counts as success and Ref is not
	// written.
	if (!Guid.IsValid())
	{
		return true;
	}
	FVoxelScopeReadLock ScopeLock(Lock);
	if (const int32* Index = GuidToIndex.Find(Guid))
	{
		Ref.Index = *Index;
		return true;
	}
	// The path only makes the message more useful: nothing is loaded here, and both branches fail.
	if (const FSoftObjectPath* Path = GuidToUnloadedAssetPath.Find(Guid))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error,
			TEXT("Metadata {0} is referenced by a save but is not loaded. Hard-reference it from your GameInstance (or any always-loaded object) so it loads before the save is applied."),
			Path->ToString());
	}
	else
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error,
			TEXT("Failed to find metadata with GUID {0}. The asset may have been deleted, or it has not been re-saved since the GUID asset registry tag was added."),
			Guid.ToString(EGuidFormats::Digits));
	}
	return false;
}

int32 FVoxelMetadataRegistry::NumEntries() const
{
	FVoxelScopeReadLock ScopeLock(Lock);
	return Num;
}

TOptional<FSoftObjectPath> FVoxelMetadataRegistry::FindUnloadedAssetPath(const FGuid& Guid) const
{
	FVoxelScopeReadLock ScopeLock(Lock);
	if (const FSoftObjectPath* Path = GuidToUnloadedAssetPath.Find(Guid))
	{
		// Returned as a copy, since the map may change once the lock is released.
		return *Path;
	}
	return {};
}

void FVoxelMetadataRegistry::Initialize()
{
	// Graph pins typed with a channel class carry its reference structure. Once per process, for
	// the classes there are then, whichever registry starts first.
	static bool bPinTypesRegistered = false;
	if (!bPinTypesRegistered)
	{
		bPinTypesRegistered = true;
		TArray<UClass*> Classes;
		GetDerivedClasses(UVoxelMetadata::StaticClass(), Classes, true);
		Classes.RemoveAll([](const UClass* Class) { return Class->HasAnyClassFlags(CLASS_Deprecated); });
		// GetDerivedClasses leaves out the class it is given, so the base is added by hand.
		Classes.Add(UVoxelMetadata::StaticClass());
		for (UClass* Class : Classes)
		{
			if (const UVoxelMetadata* DefaultObject = Cast<UVoxelMetadata>(Class->GetDefaultObject(true)))
			{
				FVoxelObjectPinType::RegisterPinType(MakeShared<FVoxelMetadataObjectPinType>(DefaultObject->GetMetadataRefStruct(), Class));
			}
		}
	}

	IAssetRegistry& AssetRegistry = FModuleManager::LoadModuleChecked<FAssetRegistryModule>("AssetRegistry").Get();
	AssetRegistryHandles = MakeUnique<FAssetRegistryHandles>();
	if (AssetRegistry.IsLoadingAssets())
	{
		// Once: the subscription removes itself when the scan runs.
		const TSharedRef<FDelegateHandle> Handle = AssetRegistryHandles->FilesLoaded;
		*Handle = AssetRegistry.OnFilesLoaded().AddLambda([this, WeakHandle = TWeakPtr<FDelegateHandle>(Handle)]
		{
			// The handle is known only after AddLambda returns, so the lambda reaches it through
			// shared storage, held weakly in case the registry drops it first.
			if (const TSharedPtr<FDelegateHandle> PinnedHandle = WeakHandle.Pin())
			{
				IAssetRegistry::GetChecked().OnFilesLoaded().Remove(*PinnedHandle);
			}
			ScanAssetRegistry();
		});
	}
	else
	{
		ScanAssetRegistry();
	}
	// From here on, added or updated assets come in one by one. One that the scan has seen too
	// just stores its path again.
	AssetRegistryHandles->AssetAdded = AssetRegistry.OnAssetAdded().AddRaw(this, &FVoxelMetadataRegistry::AddAssetData);
	AssetRegistryHandles->AssetUpdatedOnDisk = AssetRegistry.OnAssetUpdatedOnDisk().AddRaw(this, &FVoxelMetadataRegistry::AddAssetData);
}

void FVoxelMetadataRegistry::ScanAssetRegistry()
{
	FARFilter Filter;
	Filter.ClassPaths.Add(FTopLevelAssetPath(UVoxelMetadata::StaticClass()));
	// Without this, assets of derived metadata classes would be missed.
	Filter.bRecursiveClasses = true;
	Filter.bRecursivePaths = false;
	Filter.bIncludeOnlyOnDiskAssets = false;

	TArray<FAssetData> Assets;
	FModuleManager::LoadModuleChecked<FAssetRegistryModule>("AssetRegistry").Get().GetAssets(Filter, Assets);
	for (const FAssetData& Asset : Assets)
	{
		AddAssetData(Asset);
	}
}

// Works from the asset's registry tag alone, without loading the asset. The text is parsed before
// the write lock is taken, which keeps the lock short.
void FVoxelMetadataRegistry::AddAssetData(const FAssetData& AssetData)
{
	const UClass* Class = AssetData.GetClass();
	if (!Class || !Class->IsChildOf(UVoxelMetadata::StaticClass()))
	{
		return;
	}
	FString GuidText;
	if (!AssetData.GetTagValue(TEXT("VoxelMetadataGuid"), GuidText))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Metadata {0} has no GUID asset registry tag. Re-save it to fix."), AssetData.AssetName.ToString());
		return;
	}
	FGuid Guid;
	if (!FGuid::Parse(GuidText, Guid) || !Guid.IsValid())
	{
		return;
	}

	FVoxelScopeWriteLock ScopeLock(Lock);
	// A registered asset is found through GuidToIndex and needs no path.
	if (GuidToIndex.Find(Guid))
	{
		return;
	}
	// Overwrites an earlier path, so the latest one reported for a GUID wins.
	GuidToUnloadedAssetPath.FindOrAdd(Guid) = AssetData.GetSoftObjectPath();
}
