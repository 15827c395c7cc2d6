/*
 * Keeps the registered stamps of a world and the per-layer lists that hold their runtimes.
 * Register, update and unregister calls only allocate or check an id and queue an operation;
 * FlushPendingStamps later merges the queue, has the runtimes made in one batch, files them in the
 * layer lists and then tells the listeners. GetRuntime flushes first when its slot has something
 * queued, so callers see their own changes. An id pairs a slot index with a serial number, which
 * lets slots be reused while old ids stop matching. No lock guards the queue, entries or lists.
 */
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRef.h"
#include "Startup/DizedNames.h"
#include "GameFramework/Actor.h"
#include "World/VoxelStampUpdateTasks.h"

namespace
{
	FString GetObjectName(const FVoxelObjectPtr& Object)
	{
		const UObject* Resolved = Object.Resolve();
		return Resolved ? Resolved->GetName() : FString(TEXT("None"));
	}
}

FVoxelStampLayerList::FVoxelStampLayerList(const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InLayer)
	: World(InWorld)
	, Layer(InLayer)
	, StatName(TEXT("Num Registered Stamps ") + GetObjectName(InWorld) + TEXT(".") + GetObjectName(InLayer))
{
}

// Freed slots stay in the array as null entries, so they are skipped; NumStamps counts only the
// filled ones.
TArray<TSharedRef<const FVoxelStampRuntime>> FVoxelStampLayerList::GetStamps() const
{
	TArray<TSharedRef<const FVoxelStampRuntime>> Result;
	Result.Reserve(NumStamps);
	for (const TSharedPtr<const FVoxelStampRuntime>& Runtime : Runtimes)
	{
		if (Runtime)
		{
			Result.Add(Runtime.ToSharedRef());
		}
	}
	return Result;
}

// Returns a slot that stays put until Remove, since entries remember it. Freed slots form a linked
// list through FreeNext, with -1 as its end: after Remove(2) and Remove(4), FreeHead is 4 and
// FreeNext[4] is 2, so the next two calls return 4 and then 2.
int32 FVoxelStampLayerList::Add(const TSharedRef<const FVoxelStampRuntime>& Runtime)
{
	int32 Slot = FreeHead;
	if (Slot == -1)
	{
		Slot = Runtimes.Add(Runtime);
		// FreeNext grows together with Runtimes, so that one slot number indexes both.
		FreeNext.Add(-1);
	}
	else
	{
		FreeHead = FreeNext[Slot];
		Runtimes[Slot] = Runtime;
	}
	NumStamps++;
	return Slot;
}

// The slot must be filled. Removing it twice would link it to itself in the free list, which the
// check stops. The caller records the change for listeners.
void FVoxelStampLayerList::Remove(const int32 Slot)
{
	check(Runtimes[Slot]);
	Runtimes[Slot].Reset();
	FreeNext[Slot] = FreeHead;
	FreeHead = Slot;
	NumStamps--;
}

void FVoxelStampLayerList::Flush()
{
	if (Changes.IsEmpty())
	{
		return;
	}
	// Listeners may flush again (a layer tracker updating): they must find an empty queue.
	const TArray<FVoxelStampChange> Batch = MoveTemp(Changes);
	Changes.Reset();
	OnChanged.Broadcast(Batch);
}

FVoxelStampManager& FVoxelStampManager::Get(UWorld& World)
{
	// The reference comes from a temporary shared reference, so it stays valid only while the
	// registry or another owner holds the manager.
	return *GetShared(FObjectKey(&World), &World);
}

// Finds the world's manager in the registry or makes it on first use. The cast back from the base
// type relies on this name being used for stamp managers alone.
TSharedRef<FVoxelStampManager> FVoxelStampManager::GetShared(const FObjectKey& WorldKey, UWorld* World)
{
	const TSharedPtr<FVoxelWorldSingleton> Object = FVoxelWorldSingletonRegistry::GetOrCreate(WorldKey, World, DizedNames::StampManager, []
	{
		return TSharedPtr<FVoxelWorldSingleton>(MakeShared<FVoxelStampManager>());
	});
	return StaticCastSharedRef<FVoxelStampManager>(Object.ToSharedRef());
}

void FVoxelStampManager::FlushAllStampManagers()
{
	for (const TSharedPtr<FVoxelWorldSingleton>& Manager : FVoxelWorldSingletonRegistry::GetAll(DizedNames::StampManager))
	{
		if (Manager)
		{
			StaticCastSharedPtr<FVoxelStampManager>(Manager)->FlushPendingStamps();
		}
	}
}

void FVoxelStampManager::BeginPlayStampActors(UWorld& World)
{
	// The actors are gathered in full before the first dispatch, so whatever BeginPlay changes in
	// the world cannot disturb the gathering.
	TArray<AActor*> Actors;
	FVoxelStampUpdateTasks::CollectStampActorsToBeginPlay(World, Actors);
	for (AActor* Actor : Actors)
	{
		Actor->DispatchBeginPlay();
	}
}

// Takes a slot and a new serial at once, although the stamp has no runtime before the next flush.
// In a free entry, Serial holds the next free index instead of a serial, so FreeHead must be read
// from it before the new serial is written.
FVoxelStampId FVoxelStampManager::Allocate(const TWeakPtr<FVoxelStampRefInner>& Ref)
{
	FVoxelStampId Id;
	Id.Serial = NextSerial++;
	if (FreeHead != -1)
	{
		Id.Index = FreeHead;
		FreeHead = Entries[FreeHead].Serial;
	}
	else
	{
		Id.Index = Entries.AddDefaulted();
	}
	FEntry& Entry = Entries[Id.Index];
	Entry.Serial = Id.Serial;
	Entry.bAllocated = true;
	Entry.Ref = Ref;
	NumStamps++;
	return Id;
}

// bAllocated has to be tested as well as the serial, because a free entry's Serial is a link that
// could equal a real serial by chance. The pointer is good only until Entries grows.
FVoxelStampManager::FEntry* FVoxelStampManager::FindEntry(const FVoxelStampId Id)
{
	if (!Id.IsValid() || !Entries.IsValidIndex(Id.Index))
	{
		return nullptr;
	}
	FEntry& Entry = Entries[Id.Index];
	return Entry.bAllocated && Entry.Serial == Id.Serial ? &Entry : nullptr;
}

void FVoxelStampManager::Queue(FOperation&& Operation)
{
	// The index is read before the operation is moved from. A slot is held once here however often
	// it is queued, which is how the flush notices that merging is needed.
	PendingIndices.Add(Operation.RegistrationId.Index);
	PendingOperations.Add(MoveTemp(Operation));
}

// Appends one registration per holder, in the order of the holders; FVoxelStampRef::Register pairs
// them by index. A holder without a stamp still gets an id, but its entry ends up without a
// runtime and in no list.
void FVoxelStampManager::RegisterStamps(const TConstArrayView<TSharedRef<FVoxelStampRefInner>> Holders, TArray<FVoxelStampRegistration>& OutRegistrations, const UObject* Owner)
{
	if (Holders.IsEmpty())
	{
		return;
	}
	PendingIndices.Reserve(PendingIndices.Num() + Holders.Num());
	OutRegistrations.Reserve(OutRegistrations.Num() + Holders.Num());
	const TWeakPtr<FVoxelStampManager> WeakThis = StaticCastWeakPtr<FVoxelStampManager>(AsWeak());
	for (const TSharedRef<FVoxelStampRefInner>& Holder : Holders)
	{
		FOperation Operation;
		Operation.Kind = EKind::Register;
		Operation.RegistrationId = Allocate(Holder);
		Operation.Ref = Holder;
		if (Holder->Stamp)
		{
			// The operation takes its own copy, so edits made to the stamp before the flush do not
			// leak into what was queued.
			Operation.StampCopy = Holder->Stamp->MakeSharedCopy<FVoxelStamp>();
		}
		Operation.Component = FVoxelObjectPtr(Owner);
		OutRegistrations.Add({Operation.RegistrationId, WeakThis});
		Queue(MoveTemp(Operation));
	}
}

void FVoxelStampManager::UnregisterStamps(const TConstArrayView<FVoxelStampId> Ids)
{
	for (const FVoxelStampId Id : Ids)
	{
		Unregister(Id);
	}
}

void FVoxelStampManager::UpdateStamp(const FVoxelStampId Id, const TSharedRef<FVoxelStampRefInner>& Holder, const UObject* Owner)
{
	if (!FindEntry(Id))
	{
		return;
	}
	FOperation Operation;
	Operation.Kind = EKind::Update;
	Operation.RegistrationId = Id;
	Operation.Ref = Holder;
	if (Holder->Stamp)
	{
		Operation.StampCopy = Holder->Stamp->MakeSharedCopy<FVoxelStamp>();
	}
	Operation.Component = FVoxelObjectPtr(Owner);
	Queue(MoveTemp(Operation));
}

// Flushes the whole queue when this slot has an operation waiting. If the slot is pending again
// afterwards, for instance because a listener queued an update, the answer is null rather than
// another flush.
TSharedPtr<const FVoxelStampRuntime> FVoxelStampManager::GetRuntime(const FVoxelStampId Id)
{
	if (PendingIndices.Contains(Id.Index))
	{
		FlushPendingStamps();
		if (PendingIndices.Contains(Id.Index))
		{
			return nullptr;
		}
	}
	const FEntry* Entry = FindEntry(Id);
	return Entry ? Entry->Runtime : nullptr;
}

// Registers a runtime that already exists: no holder is attached, and CreateRuntimes passes over
// the operation because its runtime is set.
FVoxelStampId FVoxelStampManager::Register(const TSharedRef<const FVoxelStampRuntime>& Runtime)
{
	FOperation Operation;
	Operation.Kind = EKind::Register;
	Operation.RegistrationId = Allocate({});
	Operation.Runtime = Runtime;
	// Kept aside because the operation is moved into the queue before the return.
	const FVoxelStampId Id = Operation.RegistrationId;
	Queue(MoveTemp(Operation));
	return Id;
}

void FVoxelStampManager::Update(const FVoxelStampId Id, const TSharedRef<const FVoxelStampRuntime>& Runtime)
{
	if (!FindEntry(Id))
	{
		return;
	}
	FOperation Operation;
	Operation.Kind = EKind::Update;
	Operation.RegistrationId = Id;
	Operation.Runtime = Runtime;
	Queue(MoveTemp(Operation));
}

void FVoxelStampManager::Unregister(const FVoxelStampId Id)
{
	// A stale id queues nothing: its slot may already belong to another stamp.
	if (!FindEntry(Id))
	{
		return;
	}
	FOperation Operation;
	Operation.Kind = EKind::Unregister;
	Operation.RegistrationId = Id;
	Queue(MoveTemp(Operation));
}

// Must run while the entry still has its runtime, since each recorded change carries it as the old
// value. Listeners hear of it when the lists are flushed.
void FVoxelStampManager::RemoveFromLists(FEntry& Entry)
{
	for (const FLocation& Location : Entry.Locations)
	{
		Location.List->Remove(Location.Slot);
		Location.List->Changes.Add({Entry.Runtime, nullptr});
	}
	Entry.Locations.Reset();
}

// Made[i] points at the operation that Requests[i] was built from, so the two stay in step. With
// operation 0 ready-made and 1 and 2 holding copies, Made is {1, 2} and the first result goes to
// operation 1. The pointers need Operations not to be resized, and the batch call must keep the
// order of the requests.
void FVoxelStampManager::CreateRuntimes(const TArrayView<FOperation> Operations)
{
	const TWeakPtr<FVoxelStampManager> WeakThis = StaticCastWeakPtr<FVoxelStampManager>(AsWeak());

	// The operations that need a runtime made: not those registered ready-made.
	TArray<FOperation*> Made;
	TArray<FVoxelStampRuntimeRequest> Requests;
	Made.Reserve(Operations.Num());
	Requests.Reserve(Operations.Num());
	for (FOperation& Operation : Operations)
	{
		if (Operation.Runtime || !Operation.StampCopy)
		{
			continue;
		}
		Made.Add(&Operation);
		FVoxelStampRuntimeRequest& Request = Requests.Emplace_GetRef();
		Request.RegistrationId = Operation.RegistrationId;
		Request.Manager = WeakThis;
		Request.Holder = Operation.Ref;
		Request.Stamp = MoveTemp(Operation.StampCopy);
		Request.Component = Operation.Component;
	}
	if (Requests.IsEmpty())
	{
		return;
	}
	FVoxelStampRuntime::CreateRuntimes(FVoxelObjectPtr(GetWorld()), Requests);
	for (int32 Index = 0; Index < Requests.Num(); Index++)
	{
		Made[Index]->Runtime = MoveTemp(Requests[Index].Runtime);
	}
}

// Returns false when nothing was queued, and then no listener is called. Otherwise it works in a
// fixed order: unregistrations are applied, the queue is emptied, runtimes are made, entries and
// lists are refiled, and only then do listeners run, on finished state.
bool FVoxelStampManager::FlushPendingStamps()
{
	if (PendingOperations.IsEmpty())
	{
		return false;
	}
	ChangeToken = MakeShared<FVoxelStampChangeToken>();

	TArray<FOperation> Operations;
	if (PendingIndices.Num() == PendingOperations.Num() && !PendingOperations.ContainsByPredicate([](const FOperation& Operation) { return Operation.Kind == EKind::Unregister; }))
	{
		// One register or update per stamp (a batch of registrations above all): merging would
		// keep every operation, in queue order.
		Operations = MoveTemp(PendingOperations);
	}
	else
	{
		// Slot index to its merged operation; the last register or update of a stamp wins.
		TVoxelHashMap<int32, FOperation> Merged;
		Merged.Reserve(PendingOperations.Num());
		for (FOperation& Operation : PendingOperations)
		{
			const int32 Index = Operation.RegistrationId.Index;
			// An update carries a full copy or runtime, so it can replace an earlier register.
			// Queueing register 5, update 5, update 7, unregister 7 leaves only the update of 5,
			// and slot 7 is freed.
			if (Operation.Kind != EKind::Unregister)
			{
				Merged.Add(Index, MoveTemp(Operation));
				continue;
			}

			FEntry* Entry = FindEntry(Operation.RegistrationId);
			if (!Entry)
			{
				continue;
			}
			// The order matters: the lists need the runtime that is reset below, and Serial can
			// become the free-list link only after FindEntry has matched it.
			RemoveFromLists(*Entry);
			Merged.Remove(Index);

			Entry->bAllocated = false;
			Entry->Runtime.Reset();
			Entry->Ref.Reset();
			Entry->Serial = FreeHead;
			FreeHead = Index;
			NumStamps--;
		}
		Operations.Reserve(Merged.Num());
		for (auto& It : Merged)
		{
			Operations.Add(MoveTemp(It.Value));
		}
	}
	// Emptied before any runtime is made or listener called, so what those queue starts a new
	// batch and GetRuntime does not take the slots at hand for pending.
	PendingIndices.Reset();
	PendingOperations.Reset();

	CreateRuntimes(Operations);

	for (FOperation& Operation : Operations)
	{
		FEntry* Entry = FindEntry(Operation.RegistrationId);
		if (!ensure(Entry))
		{
			continue;
		}
		// Moved rather than copied: every reference count is an atomic operation, and a batch
		// files thousands of runtimes.
		const TSharedPtr<const FVoxelStampRuntime> Old = MoveTemp(Entry->Runtime);
		Entry->Ref = MoveTemp(Operation.Ref);
		Entry->Runtime = MoveTemp(Operation.Runtime);
		const TSharedPtr<const FVoxelStampRuntime>& New = Entry->Runtime;

		// GetLayers without its array: null entries and repeats left out.
		FVoxelStampLayers NewLayers;
		// A failed runtime joins no layer but stays in the entry, so GetRuntime still returns it
		// and callers can read bFailed.
		if (New && !New->bFailed)
		{
			for (const FVoxelObjectPtr& Layer : New->GetAllLayers())
			{
				if (Layer.IsValid())
				{
					NewLayers.AddUnique(Layer);
				}
			}
		}

		// Whatever is left here after the loop is a layer the stamp no longer uses. Going from
		// layers A and B to B and C records (Old, New) for B, (null, New) for C and (Old, null)
		// for A.
		TArray<FLocation, TInlineAllocator<2>> OldLocations = MoveTemp(Entry->Locations);
		Entry->Locations.Reset();
		Entry->Locations.Reserve(NewLayers.Num());
		for (const FVoxelObjectPtr& Layer : NewLayers)
		{
			if (Layer.ObjectIndex == 0)
			{
				continue;
			}
			// Read in place (no count taken): nothing adds to the map before the next layer.
			const TSharedRef<FVoxelStampLayerList>* Found = LayerLists.Find(Layer);
			if (!Found)
			{
				FindOrAddLayerList(Layer);
				Found = LayerLists.Find(Layer);
			}
			const TSharedRef<FVoxelStampLayerList>& List = *Found;
			TSharedPtr<const FVoxelStampRuntime> OldInList;
			const int32 OldIndex = OldLocations.IndexOfByPredicate([&](const FLocation& Location) { return Location.List == List; });
			if (OldIndex != INDEX_NONE)
			{
				// The freed slot becomes the head of the free list, so the Add below takes it
				// straight back and an updated stamp keeps its place.
				List->Remove(OldLocations[OldIndex].Slot);
				OldLocations.RemoveAtSwap(OldIndex);
				OldInList = Old;
			}
			Entry->Locations.Add({List, List->Add(New.ToSharedRef())});
			List->Changes.Add({MoveTemp(OldInList), New});
		}
		// The layers the stamp left.
		for (const FLocation& Location : OldLocations)
		{
			Location.List->Remove(Location.Slot);
			Location.List->Changes.Add({Old, nullptr});
		}
	}

	// Copied: a listener may add a list.
	TArray<TSharedRef<FVoxelStampLayerList>> Lists;
	Lists.Reserve(LayerLists.Num());
	for (const auto& It : LayerLists)
	{
		Lists.Add(It.Value);
	}
	for (const TSharedRef<FVoxelStampLayerList>& List : Lists)
	{
		List->Flush();
	}
	// Sent once per flush, after every list has reported its own changes.
	OnChanged.Broadcast();
	return true;
}

TSharedRef<FVoxelStampLayerList> FVoxelStampManager::FindOrAddLayerList(const FVoxelObjectPtr& Layer)
{
	if (const TSharedRef<FVoxelStampLayerList>* Existing = LayerLists.Find(Layer))
	{
		return *Existing;
	}

	// The lists of destroyed layers go before a new one is added.
	TArray<FVoxelObjectPtr> Dead;
	// Dead keys are collected first because the map must not change while it is being iterated.
	for (const auto& It : LayerLists)
	{
		if (!It.Key.IsValid())
		{
			Dead.Add(It.Key);
		}
	}
	for (const FVoxelObjectPtr& Key : Dead)
	{
		LayerLists.Remove(Key);
	}
	return LayerLists.Add(Layer, MakeShared<FVoxelStampLayerList>(FVoxelObjectPtr(GetWorld()), Layer));
}
