#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "Metadata/VoxelMetadataCallbacks.h"
#include "Metadata/VoxelMetadataGPUType.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"
#include "UObject/SoftObjectPath.h"
#include "Delegates/Delegate.h"
#include "Templates/UniquePtr.h"

#include <atomic>

struct FAssetData;
struct FVoxelMetadataRef;
class UVoxelMetadata;

// The process-wide registry of metadata channels: each asset gets one index for the life of the
// process (its FVoxelMetadataRef), in the order they are first registered, and an entry caching
// what the hot paths need without touching the asset. Entries are complete before their index is
// published and never change or move afterwards, so FVoxelMetadataRef reads them without a lock
// from any thread; registration and the GUID lookups take a reader/writer spin lock. Every
// registered asset is kept alive for the rest of the process.
//
//     const int32 Index = GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(Metadata));   // -1 for null
//     FVoxelMetadataRef Ref;
//     if (!GVoxelMetadataRegistry->FindMetadataByGuid(SavedGuid, Ref)) { /* reported */ }
class FVoxelMetadataRegistry : public FVoxelSingleton
{
public:
	struct FEntry
	{
		FVoxelObjectPtr Metadata;
		FName Name;
		FGuid Guid;
		FVoxelPinType InnerType;
		FVoxelPinValue DefaultValue;
		FVoxelRuntimePinValue DefaultRuntimeValue;
		TOptional<EVoxelMetadataGPUType> GPUType;
		FVoxelMetadataCallbacks Callbacks;
	};

	static constexpr int32 NumPerChunk = 16;
	// The chunk table is allocated whole up front so that lock-free readers never see it move;
	// registrations beyond it are refused.
	static constexpr int32 MaxChunks = 4096;
	static constexpr int32 MaxEntries = NumPerChunk * MaxChunks;

	FVoxelMetadataRegistry();
	~FVoxelMetadataRegistry() override;

	void Initialize() override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;

	// -1 when the handle does not resolve.
	int32 FindOrAddMetadata(const FVoxelObjectPtr& Metadata);
	// True for the zero GUID (Ref unchanged) and for a registered one; otherwise reports why it
	// failed and leaves Ref unchanged.
	bool FindMetadataByGuid(const FGuid& Guid, FVoxelMetadataRef& Ref);

	// Records the GUIDs of channel assets on disk, for the message of a save naming one that is
	// not loaded.
	void ScanAssetRegistry();
	void AddAssetData(const FAssetData& AssetData);

	// No bounds check: Index is one the registry handed out.
	const FEntry& GetEntry(const int32 Index) const
	{
		return Chunks[Index / NumPerChunk].load(std::memory_order_acquire)[Index % NumPerChunk];
	}
	int32 NumEntries() const;
	// Test hook: the unloaded-asset path recorded for a GUID, if any.
	TOptional<FSoftObjectPath> FindUnloadedAssetPath(const FGuid& Guid) const;

private:
	static void RefreshEntry(FEntry& Entry);

	mutable FVoxelRWSpinLock Lock;
	int32 Num = 0;
	std::atomic<FEntry*>* Chunks = nullptr;
	TVoxelHashMap<FVoxelObjectPtr, int32> ObjectToIndex;
	TVoxelHashMap<FGuid, int32> GuidToIndex;
	TVoxelHashMap<FGuid, FSoftObjectPath> GuidToUnloadedAssetPath;

	// Appended to under both locks; the collector reads (and may null slots of) it under this one
	// alone, so a collection never sees the array grow.
	FVoxelSpinLock ObjectsLock;
	TArray<UObject*> Objects;

	struct FAssetRegistryHandles
	{
		TSharedRef<FDelegateHandle> FilesLoaded = MakeShared<FDelegateHandle>();
		FDelegateHandle AssetAdded;
		FDelegateHandle AssetUpdatedOnDisk;
	};
	// Set by Initialize, so that a registry destroyed before the asset registry unsubscribes.
	TUniquePtr<FAssetRegistryHandles> AssetRegistryHandles;
};
extern FVoxelMetadataRegistry* GVoxelMetadataRegistry;
