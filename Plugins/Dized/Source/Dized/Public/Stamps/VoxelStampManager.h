#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Stamps/VoxelStampRuntime.h"

class FVoxelStampRefInner;
class FVoxelStampManager;

// The stamps registered in one world. Registering, updating and unregistering only queue an
// operation; FlushPendingStamps (every tick, before every invalidation queue is made, when a layer
// tracker updates, and when GetRuntime asks for a stamp with queued operations) merges them,
// creates the new runtimes in one batch, files each in one list per layer it applies to, fires
// each changed list's OnChanged with its {old, new} changes and last the manager's OnChanged.
//
//     FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
//     TArray<FVoxelStampRegistration> Registrations;
//     Manager.RegisterStamps({Holder}, Registrations, Component);   // serials start at 1000
//     Manager.UpdateStamp(Registrations[0].RegistrationId, Holder, Component);   // copies the stamp now
//     const TSharedPtr<const FVoxelStampRuntime> Runtime = Manager.GetRuntime(Registrations[0].RegistrationId);
//     Manager.UnregisterStamps({Registrations[0].RegistrationId});
//
// Game thread only; the manager and its lists take no lock. Runtimes are immutable once filed and
// shared read-only with worker tasks. A runtime whose Initialize or PostInitialize fails keeps its
// registration but is filed in no list; a stale id (its slot freed or reused) finds nothing.

struct FVoxelStampRegistration
{
	FVoxelStampId RegistrationId;
	TWeakPtr<FVoxelStampManager> Manager;
};

// One stamp entering (Old null), leaving (New null) or changing within a layer list.
struct FVoxelStampChange
{
	TSharedPtr<const FVoxelStampRuntime> OldRuntime;
	TSharedPtr<const FVoxelStampRuntime> NewRuntime;
};

// The runtimes of one world and layer. Slots are reused; a runtime keeps its slot while filed.
class FVoxelStampLayerList : public TSharedFromThis<FVoxelStampLayerList>
{
public:
	const FVoxelObjectPtr World;
	const FVoxelObjectPtr Layer;
	// "Num Registered Stamps <world>.<layer>".
	const FString StatName;
	// Per flush, one change per stamp that entered, left or changed within the list.
	TMulticastDelegate<void(TConstArrayView<FVoxelStampChange>)> OnChanged;

	FVoxelStampLayerList(const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InLayer);

	int32 Num() const
	{
		return NumStamps;
	}
	// In slot order.
	TArray<TSharedRef<const FVoxelStampRuntime>> GetStamps() const;

private:
	int32 NumStamps = 0;
	TArray<TSharedPtr<const FVoxelStampRuntime>> Runtimes;
	// Free slots, threaded through FreeNext; -1 ends the list.
	TArray<int32> FreeNext;
	int32 FreeHead = -1;
	TArray<FVoxelStampChange> Changes;

	int32 Add(const TSharedRef<const FVoxelStampRuntime>& Runtime);
	void Remove(int32 Slot);
	void Flush();

	friend class FVoxelStampManager;
};

// Replaced by every flush that had work: a holder of the old one knows the registrations changed.
struct FVoxelStampChangeToken
{
};

class FVoxelStampManager : public FVoxelWorldSingleton
{
public:
	static constexpr int32 FirstSerial = 1000;

	// The world's manager, made on first use under "FVoxelStampManager".
	static FVoxelStampManager& Get(UWorld& World);
	static TSharedRef<FVoxelStampManager> GetShared(const FObjectKey& WorldKey, UWorld* World);
	// Flushes the manager of every world.
	static void FlushAllStampManagers();
	// Starts every actor of World owning stamp components or instanced stamp components that has
	// not begun play, so that stamps placed in the level register before the voxel world computes
	// its first state. Called by the voxel world's begin play.
	static void BeginPlayStampActors(UWorld& World);

	// Fired at the end of every flush that had work.
	FSimpleMulticastDelegate OnChanged;

	const TSharedRef<FVoxelStampChangeToken>& GetChangeToken() const
	{
		return ChangeToken;
	}
	int32 Num() const
	{
		return NumStamps;
	}

	// Appends one registration per holder; each holder's stamp is copied now.
	void RegisterStamps(TConstArrayView<TSharedRef<FVoxelStampRefInner>> Holders, TArray<FVoxelStampRegistration>& OutRegistrations, const UObject* Owner);
	void UnregisterStamps(TConstArrayView<FVoxelStampId> Ids);
	// Queues a new copy of the holder's stamp for a registered id.
	void UpdateStamp(FVoxelStampId Id, const TSharedRef<FVoxelStampRefInner>& Holder, const UObject* Owner);
	// Flushes first when Id has queued operations; null for a stale or still-pending id.
	TSharedPtr<const FVoxelStampRuntime> GetRuntime(FVoxelStampId Id);

	// Runtimes made outside any holder (tools, tests): queued and merged as the holders' are, the
	// given runtime filed as it is.
	FVoxelStampId Register(const TSharedRef<const FVoxelStampRuntime>& Runtime);
	void Update(FVoxelStampId Id, const TSharedRef<const FVoxelStampRuntime>& Runtime);
	void Unregister(FVoxelStampId Id);

	// True when it applied anything.
	bool FlushPendingStamps();

	TSharedRef<FVoxelStampLayerList> FindOrAddLayerList(const FVoxelObjectPtr& Layer);

	//~ FVoxelWorldSingleton
	void Tick() override
	{
		FlushPendingStamps();
	}

private:
	enum class EKind : uint8
	{
		Register,
		Unregister,
		Update,
	};
	struct FOperation
	{
		EKind Kind = EKind::Register;
		FVoxelStampId RegistrationId;
		TWeakPtr<FVoxelStampRefInner> Ref;
		TSharedPtr<const FVoxelStamp> StampCopy;
		FVoxelObjectPtr Component;
		// Set for the runtimes registered ready-made.
		TSharedPtr<const FVoxelStampRuntime> Runtime;
	};
	struct FLocation
	{
		// Keeps a list whose layer died alive while the stamp is filed in it.
		TSharedPtr<FVoxelStampLayerList> List;
		int32 Slot = -1;
	};
	struct FEntry
	{
		// While the slot is free: the next free slot.
		int32 Serial = 0;
		bool bAllocated = false;
		TWeakPtr<FVoxelStampRefInner> Ref;
		TSharedPtr<const FVoxelStampRuntime> Runtime;
		TArray<FLocation, TInlineAllocator<2>> Locations;
	};

	int32 NextSerial = FirstSerial;
	int32 NumStamps = 0;
	TSharedRef<FVoxelStampChangeToken> ChangeToken = MakeShared<FVoxelStampChangeToken>();
	TVoxelHashSet<int32> PendingIndices;
	TArray<FOperation> PendingOperations;
	TArray<FEntry> Entries;
	int32 FreeHead = -1;
	TVoxelHashMap<FVoxelObjectPtr, TSharedRef<FVoxelStampLayerList>> LayerLists;

	FVoxelStampId Allocate(const TWeakPtr<FVoxelStampRefInner>& Ref);
	FEntry* FindEntry(FVoxelStampId Id);
	void Queue(FOperation&& Operation);
	void RemoveFromLists(FEntry& Entry);
	// Makes and initializes the runtimes of the operations that carry a stamp copy.
	void CreateRuntimes(TArrayView<FOperation> Operations);
};
