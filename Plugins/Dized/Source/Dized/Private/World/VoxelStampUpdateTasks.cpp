/*
 * Runs queued stamp updates on the game thread and gathers the actors whose begin play must come
 * before the first voxel state. The updates hold their targets weakly and complete their promise
 * whether or not the target is still there. The gathering walks the loaded objects of each
 * relevant class, keeps those of one world that have not begun play, and adds each actor once.
 */
#include "World/VoxelStampUpdateTasks.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Scatter/VoxelScatterActor.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelStampComponentBase.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "UObject/UObjectIterator.h"

void FVoxelStampUpdateTasks::UpdateRuntime(const TWeakPtr<const FVoxelStampRuntime>& WeakRuntime, const FVoxelPromise& Promise)
{
	check(IsInGameThread());
	if (const TSharedPtr<const FVoxelStampRuntime> Runtime = WeakRuntime.Pin())
	{
		const FVoxelStampRef Ref = FVoxelStampRef::Pin(Runtime->WeakHolder);
		if (Ref.IsValid())
		{
			FVoxelStampRef::Update(Ref);
		}
	}
	// Outside the branches: a stamp that is gone must still release whoever waits on the promise.
	Promise.Set();
}

void FVoxelStampUpdateTasks::UpdateComponent(const TWeakObjectPtr<UVoxelStampComponentBase>& WeakComponent, const FVoxelPromise& Promise)
{
	check(IsInGameThread());
	if (UVoxelStampComponentBase* Component = WeakComponent.Get())
	{
		Component->UpdateStampIfNeeded();
	}
	Promise.Set();
}

namespace
{
	template <typename ComponentType>
	void CollectOwners(const UWorld& World, TSet<AActor*>& Seen, TArray<AActor*>& OutActors)
	{
		for (TObjectIterator<ComponentType> It; It; ++It)
		{
			AActor* Owner = It->GetOwner();
			// The iterator covers the objects of all loaded worlds, so owners from other worlds
			// are dropped here.
			if (!Owner || Owner->HasAnyFlags(RF_ClassDefaultObject) || Owner->GetWorld() != &World)
			{
				continue;
			}
			if (Owner->IsActorBeingDestroyed() || Owner->HasActorBegunPlay())
			{
				continue;
			}
			// An actor with several stamp components comes up once for each of them.
			bool bAlreadyIn = false;
			Seen.Add(Owner, &bAlreadyIn);
			if (!bAlreadyIn)
			{
				OutActors.Add(Owner);
			}
		}
	}
}

void FVoxelStampUpdateTasks::CollectStampActorsToBeginPlay(const UWorld& World, TArray<AActor*>& OutActors)
{
	TSet<AActor*> Seen;
	// Actors the caller already listed count as seen; the array is appended to, not cleared.
	for (AActor* Actor : OutActors)
	{
		Seen.Add(Actor);
	}
	CollectOwners<UVoxelStampComponentBase>(World, Seen, OutActors);
	CollectOwners<UVoxelInstancedStampComponent>(World, Seen, OutActors);
	// Scatter actors register their nodes at begin play: before the first state, like stamps.
	for (TObjectIterator<AVoxelScatterActor> It; It; ++It)
	{
		AVoxelScatterActor* Actor = *It;
		if (Actor->HasAnyFlags(RF_ClassDefaultObject) || Actor->GetWorld() != &World ||
			Actor->IsActorBeingDestroyed() || Actor->HasActorBegunPlay())
		{
			continue;
		}
		bool bAlreadyIn = false;
		Seen.Add(Actor, &bAlreadyIn);
		if (!bAlreadyIn)
		{
			OutActors.Add(Actor);
		}
	}
}
