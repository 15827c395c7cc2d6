#include "Stamps/VoxelStampManager.h"
#include "Startup/DizedNames.h"

TArray<TSharedRef<const FVoxelStampRuntime>> FVoxelStampList::GetStamps() const
{
	TArray<TSharedRef<const FVoxelStampRuntime>> Result;
	Result.Reserve(Stamps.Num());
	for (const auto& It : Stamps)
	{
		Result.Add(It.Value);
	}
	return Result;
}

FVoxelStampManager& FVoxelStampManager::Get(UWorld& World)
{
	return *GetShared(FObjectKey(&World), &World);
}

TSharedRef<FVoxelStampManager> FVoxelStampManager::GetShared(const FObjectKey& WorldKey, UWorld* World)
{
	const TSharedPtr<FVoxelWorldSingleton> Object = FVoxelWorldSingletonRegistry::GetOrCreate(WorldKey, World, DizedNames::StampManager, []
	{
		return TSharedPtr<FVoxelWorldSingleton>(MakeShared<FVoxelStampManager>());
	});
	return StaticCastSharedRef<FVoxelStampManager>(Object.ToSharedRef());
}

TSharedRef<FVoxelStampList> FVoxelStampManager::FindOrAddStampList(const FVoxelObjectPtr& Layer)
{
	if (const TSharedRef<FVoxelStampList>* Existing = LayerToList.Find(Layer))
	{
		return *Existing;
	}
	return LayerToList.Add(Layer, MakeShared<FVoxelStampList>(Layer));
}

FVoxelStampId FVoxelStampManager::Register(const TSharedRef<const FVoxelStampRuntime>& Runtime)
{
	const FVoxelStampId Id{NextId++};
	Pending.Add({Id, Runtime, true});
	return Id;
}

void FVoxelStampManager::Update(const FVoxelStampId Id, const TSharedRef<const FVoxelStampRuntime>& Runtime)
{
	if (Id.IsValid() && Id.Index < NextId)
	{
		Pending.Add({Id, Runtime, false});
	}
}

void FVoxelStampManager::Unregister(const FVoxelStampId Id)
{
	if (Id.IsValid() && Id.Index < NextId)
	{
		Pending.Add({Id, nullptr, false});
	}
}

bool FVoxelStampManager::FlushPendingStamps()
{
	if (Pending.IsEmpty())
	{
		return false;
	}
	const TArray<FPending> Operations = MoveTemp(Pending);
	Pending.Reset();

	// Per changed list, in the order the lists were first touched.
	TArray<TSharedRef<FVoxelStampList>> ChangedLists;
	TArray<FVoxelStampChanges> Changes;
	const auto GetChanges = [&](const FVoxelObjectPtr& Layer) -> TPair<FVoxelStampList*, FVoxelStampChanges*>
	{
		const TSharedRef<FVoxelStampList> List = FindOrAddStampList(Layer);
		int32 Index = ChangedLists.IndexOfByPredicate([&](const TSharedRef<FVoxelStampList>& Other) { return &*Other == &*List; });
		if (Index == INDEX_NONE)
		{
			Index = ChangedLists.Add(List);
			Changes.AddDefaulted();
		}
		return {&*List, &Changes[Index]};
	};

	bool bAnyChange = false;
	for (const FPending& Operation : Operations)
	{
		if (const TSharedRef<const FVoxelStampRuntime>* Old = IdToRuntime.Find(Operation.Id.Index))
		{
			const TSharedRef<const FVoxelStampRuntime> OldRuntime = *Old;
			for (const FVoxelObjectPtr& Layer : OldRuntime->GetLayers())
			{
				const TPair<FVoxelStampList*, FVoxelStampChanges*> It = GetChanges(Layer);
				It.Key->Stamps.Remove(Operation.Id.Index);
				It.Value->Removed.Add(OldRuntime);
			}
			IdToRuntime.Remove(Operation.Id.Index);
			bAnyChange = true;
		}
		else if (!Operation.bRegister)
		{
			// Updating or unregistering what is not (or no longer) registered.
			continue;
		}

		if (Operation.Runtime)
		{
			const TSharedRef<const FVoxelStampRuntime> NewRuntime = Operation.Runtime.ToSharedRef();
			for (const FVoxelObjectPtr& Layer : NewRuntime->GetLayers())
			{
				const TPair<FVoxelStampList*, FVoxelStampChanges*> It = GetChanges(Layer);
				It.Key->Stamps.Add(Operation.Id.Index, NewRuntime);
				It.Value->Added.Add(NewRuntime);
			}
			IdToRuntime.Add(Operation.Id.Index, NewRuntime);
			bAnyChange = true;
		}
	}

	if (!bAnyChange)
	{
		return false;
	}
	for (int32 Index = 0; Index < ChangedLists.Num(); Index++)
	{
		ChangedLists[Index]->OnChanged.Broadcast(Changes[Index]);
	}
	OnChanged.Broadcast();
	return true;
}
