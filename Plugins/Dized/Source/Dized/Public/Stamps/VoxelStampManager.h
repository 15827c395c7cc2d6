#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Stamps/VoxelStampRuntime.h"

// The stamps registered in one world, one list per layer. Registrations, updates and removals are
// queued and applied by FlushPendingStamps (the layer trackers flush before every read), which then
// fires the change delegate of each layer list it changed, with what changed, and last the
// manager's own OnChanged.
//
//     FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
//     const FVoxelStampId Id = Manager.Register(MakeShared<FMyHeightRuntime>(Stamp));
//     Manager.Update(Id, MakeShared<FMyHeightRuntime>(MovedStamp));   // replaces the runtime
//     Manager.Unregister(Id);
//
// Game thread only.
struct FVoxelStampId
{
	int32 Index = -1;

	bool IsValid() const
	{
		return Index != -1;
	}
	bool operator==(const FVoxelStampId& Other) const = default;
};

// What one flush changed in one layer: the runtimes that left the list and those that entered it
// (an update is both, the old runtime and the new one).
struct FVoxelStampChanges
{
	TArray<TSharedRef<const FVoxelStampRuntime>> Removed;
	TArray<TSharedRef<const FVoxelStampRuntime>> Added;
};

class FVoxelStampList
{
public:
	const FVoxelObjectPtr Layer;
	TMulticastDelegate<void(const FVoxelStampChanges&)> OnChanged;

	explicit FVoxelStampList(const FVoxelObjectPtr& InLayer)
		: Layer(InLayer)
	{
	}

	// In storage order.
	TArray<TSharedRef<const FVoxelStampRuntime>> GetStamps() const;
	int32 Num() const
	{
		return Stamps.Num();
	}

private:
	TVoxelHashMap<int32, TSharedRef<const FVoxelStampRuntime>> Stamps;

	friend class FVoxelStampManager;
};

class FVoxelStampManager : public FVoxelWorldSingleton
{
public:
	// The world's manager, made on first use under "FVoxelStampManager".
	static FVoxelStampManager& Get(UWorld& World);
	static TSharedRef<FVoxelStampManager> GetShared(const FObjectKey& WorldKey, UWorld* World);

	FSimpleMulticastDelegate OnChanged;

	TSharedRef<FVoxelStampList> FindOrAddStampList(const FVoxelObjectPtr& Layer);

	FVoxelStampId Register(const TSharedRef<const FVoxelStampRuntime>& Runtime);
	// An unknown or unregistered id is ignored.
	void Update(FVoxelStampId Id, const TSharedRef<const FVoxelStampRuntime>& Runtime);
	void Unregister(FVoxelStampId Id);

	// True when it applied anything.
	bool FlushPendingStamps();

private:
	struct FPending
	{
		FVoxelStampId Id;
		// Null: unregister.
		TSharedPtr<const FVoxelStampRuntime> Runtime;
		// Else an update, which needs the id registered.
		bool bRegister = false;
	};

	int32 NextId = 0;
	TArray<FPending> Pending;
	// What each registered id is now (after the last flush).
	TVoxelHashMap<int32, TSharedRef<const FVoxelStampRuntime>> IdToRuntime;
	TVoxelHashMap<FVoxelObjectPtr, TSharedRef<FVoxelStampList>> LayerToList;
};
