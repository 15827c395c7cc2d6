#include "Activator/MeshBlendActivator.h"

#include "Blending/AutoBlendOption.h"
#include "Blending/MeshBlendProcessor.h"
#include "Engine/Engine.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Kismet/GameplayStatics.h"
#include "Rendering/MeshBlendConsoleVariables.h"
#include "UObject/UObjectArray.h"
#include "UObject/WeakObjectPtr.h"

#include <cfloat>
#include <cmath>

namespace
{
	constexpr int32 ReservedActorsToCheck = 100000;
	// FindDistance weighs only every so many entries.
	constexpr int32 DistanceSampleStride = 50;
	constexpr float MinBandRadius = 10000.0f;
	constexpr float BandStep = 10000.0f;
	// Entries this far beyond the band are not weighed again for RecheckDelay seconds.
	constexpr double BandMargin = 20000.0;
	constexpr double RecheckDelay = 5.0;
	constexpr float MaxRenderAgeWeight = 10.0f;
	// How many of the entries the ProcessActors stage will weigh next (passing over the ones put
	// off) have their object slot and actor asked for, looking at most so many entries ahead:
	// each weight reads both, and the actors of a long list miss the cache one after the other
	// unless their lines are on their way. Counted in entries weighed rather than entries passed,
	// so the lines have the time of that many weights to come in however many entries are put
	// off between them. The entries keep the actor's address, so neither line waits for the other.
	constexpr int32 EntriesPrefetched = 16;
	constexpr int32 MaxPrefetchLookahead = 1024;
	// How many items ahead ProcessQueue asks for the actor and its slot, and, half as far, for the
	// actor's tags and components, which the actor's lines give by then.
	constexpr int32 QueuePrefetchDistance = 32;
	// How many actors ahead a level's actors are asked for, and half as many for their slots.
	constexpr int32 LevelPrefetchDistance = 128;

	FORCEINLINE void PrefetchAt(const void* Base, const ptrdiff_t Offset)
	{
		__builtin_prefetch(static_cast<const char*>(Base) + Offset);
	}

	FORCEINLINE void PrefetchSlot(const int32 ObjectIndex)
	{
		if (const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex))
		{
			__builtin_prefetch(Item);
		}
	}

	// The known-actor test of a level's actors makes a weak reference of each, which reads the
	// actor and then its slot: the actor is asked for further ahead, its slot once it is in.
	void PrefetchLevelActor(const ULevel& Level, const int32 Cursor)
	{
		const int32 Num = Level.Actors.Num();
		if (Cursor + LevelPrefetchDistance < Num && Level.Actors[Cursor + LevelPrefetchDistance])
		{
			__builtin_prefetch(Level.Actors[Cursor + LevelPrefetchDistance]);
		}
		if (Cursor + LevelPrefetchDistance / 2 < Num && Level.Actors[Cursor + LevelPrefetchDistance / 2])
		{
			PrefetchSlot(Level.Actors[Cursor + LevelPrefetchDistance / 2]->GetInternalIndex());
		}
	}
}

AMeshBlendActivator::AMeshBlendActivator()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.TickGroup = TG_DuringPhysics;
	ActorsToCheck.Reserve(ReservedActorsToCheck);
	SkipUntil.Reserve(ReservedActorsToCheck);
}

AMeshBlendActivator* AMeshBlendActivator::FindActivator(const UWorld* World)
{
	TArray<AActor*> Activators;
	UGameplayStatics::GetAllActorsOfClass(World, AMeshBlendActivator::StaticClass(), Activators);
	return Activators.IsEmpty() ? nullptr : static_cast<AMeshBlendActivator*>(Activators[0]);
}

void AMeshBlendActivator::BeginPlay()
{
	Super::BeginPlay();
	IsBlendingEnabled = MeshBlendCVars::Enable.GetValueOnGameThread();
	InitializeActivator();
}

void AMeshBlendActivator::InitializeActivator()
{
	if (IsInitialized)
	{
		return;
	}
	MeshBlendProcessor = NewObject<UMeshBlendProcessor>(this);
	MeshBlendProcessor->ResetCursors();
	// Bound weakly: the handlers outlive the activator in the world's and the engine's lists.
	const TWeakObjectPtr<AMeshBlendActivator> WeakThis(this);
	PooledActors.OnActorChanged = FOnMeshBlendPooledActorChanged::CreateLambda([WeakThis](AActor* Actor)
	{
		if (AMeshBlendActivator* This = WeakThis.Get())
		{
			This->OnPooledActorChanged(Actor);
		}
	});
	RestartStages();
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	ActorSpawnedHandle = World->AddOnActorSpawnedHandler(UWorld::FOnActorSpawned::FDelegate::CreateLambda([WeakThis](AActor* Actor)
	{
		if (AMeshBlendActivator* This = WeakThis.Get())
		{
			This->OnActorSpawned(Actor);
		}
	}));
	LevelAddedHandle = FWorldDelegates::LevelAddedToWorld.AddLambda([WeakThis](ULevel* Level, UWorld* InWorld)
	{
		if (AMeshBlendActivator* This = WeakThis.Get())
		{
			This->OnLevelAdded(Level, InWorld);
		}
	});
	for (ULevel* Level : World->GetLevels())
	{
		OnLevelAdded(Level, World);
	}
	IsInitialized = true;
}

void AMeshBlendActivator::RestartStages()
{
	CurrentProcessStage = EProcessStage::FindDistance;
	CurrentMaxRadius = FLT_MAX;
	ActorsToCheckCursor = 0;
}

void AMeshBlendActivator::Tick(const float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UWorld* World = GetWorld();
	if (!GEngine || !World)
	{
		return;
	}
	const bool bEnable = MeshBlendCVars::Enable.GetValueOnGameThread();
	if (bEnable != CachedCVarMeshBlendEnable)
	{
		CachedCVarMeshBlendEnable = bEnable;
		if (bEnable)
		{
			EnableBlending(World);
		}
		else
		{
			DisableBlending(World);
		}
		return;
	}
	const double Now = MeshBlend::GetCurrentTime();
	if (!IsBlendingEnabled || World->ViewLocationsRenderedLastFrame.IsEmpty())
	{
		return;
	}
	const FVector Camera = World->ViewLocationsRenderedLastFrame[0];
	const double Deadline = Now + ProcessBudget / 1000.0;

	InitializeActivator();
	if (!ProcessLevels(Deadline))
	{
		return;
	}
	if (!PooledActors.TickWatchedActors(Deadline))
	{
		return;
	}
	// Boxes of components destroyed since the last scan would hold their IDs for good.
	bForgetDestroyedPending |= PooledActors.HasJustFinishedScan();
	if (bForgetDestroyedPending)
	{
		if (!MeshBlendProcessor->ForgetDestroyedComponents(Deadline))
		{
			return;
		}
		bForgetDestroyedPending = false;
	}
	if (!ProcessQueue(Deadline))
	{
		return;
	}
	if (CurrentProcessStage == EProcessStage::ProcessActors)
	{
		if (ProcessActorsStage(Deadline, Now, Camera))
		{
			RestartStages();
		}
	}
	else if (FindDistanceStage(Deadline, Camera))
	{
		CurrentProcessStage = EProcessStage::ProcessActors;
		ActorsToCheckCursor = 0;
	}
}

float AMeshBlendActivator::GetWeightedDistance(const FActorInformation& Entry, const AActor* Actor, const FVector& Camera, const double WorldTime)
{
	const double DistanceSquared = FVector::DistSquared(Entry.Bounds.Origin, Camera);
	const double Age = WorldTime - double(Actor->GetLastRenderTime());
	return float((FMath::Min(double(MaxRenderAgeWeight), Age) + 1.0) * DistanceSquared);
}

bool AMeshBlendActivator::FindDistanceStage(const double Deadline, const FVector& Camera)
{
	const double WorldTime = GetWorld()->GetTimeSeconds();
	while (ActorsToCheckCursor < ActorsToCheck.Num())
	{
		const int32 Index = ActorsToCheckCursor;
		ActorsToCheckCursor += DistanceSampleStride;
		if (MeshBlend::IsBudgetExceeded(Deadline))
		{
			ActorsToCheckCursor = Index;
			return false;
		}
		const FActorInformation& Entry = ActorsToCheck.GetData()[Index];
		const AActor* Actor = Entry.Actor.Get();
		if (!Actor)
		{
			RemoveEntry(Index);
			ActorsToCheckCursor = Index;
			continue;
		}
		const float Weighted = GetWeightedDistance(Entry, Actor, Camera, WorldTime);
		if (Weighted < CurrentMaxRadius * CurrentMaxRadius)
		{
			CurrentMaxRadius = FMath::Sqrt(Weighted);
			if (CurrentMaxRadius < MinBandRadius)
			{
				CurrentMaxRadius = MinBandRadius;
				ActorsToCheckCursor = 0;
				return true;
			}
		}
	}
	CurrentMaxRadius = float(std::ceil(double(CurrentMaxRadius) / BandStep)) * BandStep;
	ActorsToCheckCursor = 0;
	return true;
}

ptrdiff_t AMeshBlendActivator::GetRenderTimeOffset() const
{
	return reinterpret_cast<const char*>(&LastRenderTime) - reinterpret_cast<const char*>(static_cast<const AActor*>(this));
}

ptrdiff_t AMeshBlendActivator::GetTagsOffset() const
{
	return reinterpret_cast<const char*>(&Tags) - reinterpret_cast<const char*>(static_cast<const AActor*>(this));
}

ptrdiff_t AMeshBlendActivator::GetComponentsOffset() const
{
	return reinterpret_cast<const char*>(&GetComponents()) - reinterpret_cast<const char*>(static_cast<const AActor*>(this));
}

FORCEINLINE void AMeshBlendActivator::PrefetchEntryActors(FEntryPrefetch& Prefetch, const int32 Index) const
{
	const FActorInformation* Data = ActorsToCheck.GetData();
	const int32 Limit = FMath::Min(ActorsToCheck.Num(), Index + MaxPrefetchLookahead);
	Prefetch.Cursor = FMath::Max(Prefetch.Cursor, Index + 1);
	while (Prefetch.NumAhead < EntriesPrefetched && Prefetch.Cursor < Limit)
	{
		// Entries put off are passed over without their actor.
		const int32 Ahead = Prefetch.Cursor++;
		if (!(SkipUntil.GetData()[Ahead] > Prefetch.Now))
		{
			const FActorInformation& Entry = Data[Ahead];
			PrefetchSlot(Entry.Actor.GetWeakPtr().GetObjectIndex());
			PrefetchAt(Entry.PrefetchAddress, Prefetch.RenderTimeOffset);
			++Prefetch.NumAhead;
		}
	}
}

void AMeshBlendActivator::PrefetchQueuedActors(const int32 Index) const
{
	// Each item leaves by swap removal, so the ones after Index come from the end of the queue.
	const int32 Num = ProcessingQueue.Num();
	const FActorProcessingItem* Data = ProcessingQueue.GetData();
	if (Num - QueuePrefetchDistance > Index)
	{
		const FActorProcessingItem& Item = Data[Num - QueuePrefetchDistance];
		PrefetchSlot(Item.Actor.GetWeakPtr().GetObjectIndex());
		PrefetchAt(Item.PrefetchAddress, 0);
		PrefetchAt(Item.PrefetchAddress, GetTagsOffset());
		PrefetchAt(Item.PrefetchAddress, GetComponentsOffset());
	}
	if (Num - QueuePrefetchDistance / 2 > Index)
	{
		if (const AActor* Actor = Data[Num - QueuePrefetchDistance / 2].Actor.Get())
		{
			__builtin_prefetch(Actor->Tags.GetData());
			for (const UActorComponent* Component : Actor->GetComponents())
			{
				__builtin_prefetch(Component);
			}
		}
	}
}

bool AMeshBlendActivator::ProcessActorsStage(const double Deadline, const double Now, const FVector& Camera)
{
	const double Recheck = Now + RecheckDelay;
	const double WorldTime = GetWorld()->GetTimeSeconds();
	FEntryPrefetch Prefetch{Now, GetRenderTimeOffset()};
	while (ActorsToCheckCursor < ActorsToCheck.Num())
	{
		const int32 Index = ActorsToCheckCursor++;
		if (MeshBlend::IsBudgetExceeded(Deadline))
		{
			ActorsToCheckCursor = Index;
			return false;
		}
		if (SkipUntil.GetData()[Index] > Now)
		{
			continue;
		}
		FActorInformation& Entry = ActorsToCheck.GetData()[Index];
		// This entry's actor was one of those asked for (unless a removal moved it here); the
		// next ones are asked for now.
		Prefetch.NumAhead -= Index < Prefetch.Cursor && Prefetch.NumAhead > 0 ? 1 : 0;
		PrefetchEntryActors(Prefetch, Index);
		AActor* Actor = Entry.Actor.Get();
		if (!Actor)
		{
			RemoveEntry(Index);
			ActorsToCheckCursor = Index;
			continue;
		}
		const double Weighted = GetWeightedDistance(Entry, Actor, Camera, WorldTime);
		const double R = double(Entry.Bounds.Radius) + double(CurrentMaxRadius);
		if (Weighted > (R + BandMargin) * (R + BandMargin))
		{
			Entry.SkipCheckingUntil = Recheck;
			SkipUntil.GetData()[Index] = Recheck;
		}
		else if (Weighted < R * R)
		{
			ActorsToCheckCursor = Index;
			if (!MeshBlendProcessor->ProcessActor(Actor, Deadline))
			{
				return false;
			}
			RemoveEntry(Index);
		}
	}
	ActorsToCheckCursor = 0;
	return true;
}

bool AMeshBlendActivator::ProcessLevels(const double Deadline)
{
	while (LevelsCursor < LevelsToProcess.Num())
	{
		const int32 Index = LevelsCursor++;
		if (MeshBlend::IsBudgetExceeded(Deadline))
		{
			LevelsCursor = Index;
			return false;
		}
		if (ULevel* Level = LevelsToProcess[Index].Get())
		{
			RestartStages();
			while (LevelActorCursor < Level->Actors.Num())
			{
				PrefetchLevelActor(*Level, LevelActorCursor);
				AActor* Actor = Level->Actors[LevelActorCursor];
				if (Actor && !KnownActors.Contains(TWeakObjectPtr<AActor>(Actor)))
				{
					FActorProcessingItem Item;
					Item.Actor = Actor;
					Item.bRefresh = true;
					AddProcessingItem(Item);
				}
				if (MeshBlend::IsBudgetExceeded(Deadline))
				{
					// The level resumes at this actor, which is known by now and not queued again.
					LevelsCursor = Index;
					return false;
				}
				++LevelActorCursor;
			}
			LevelActorCursor = 0;
		}
		LevelsToProcess.RemoveAtSwap(Index);
		LevelsCursor = Index;
	}
	LevelsCursor = 0;
	return true;
}

void AMeshBlendActivator::AddProcessingItem(const FActorProcessingItem& Item)
{
	AActor* Actor = Item.Actor.Get();
	if (!Actor)
	{
		return;
	}
	bool bKnown = false;
	KnownActors.Add(TWeakObjectPtr<AActor>(Actor), &bKnown);
	if (!bKnown)
	{
		ProcessingQueue.Add_GetRef(Item).PrefetchAddress = Actor;
	}
}

bool AMeshBlendActivator::ProcessQueue(const double Deadline)
{
	while (ProcessingQueueCursor < ProcessingQueue.Num())
	{
		const int32 Index = ProcessingQueueCursor++;
		if (MeshBlend::IsBudgetExceeded(Deadline))
		{
			ProcessingQueueCursor = Index;
			return false;
		}
		PrefetchQueuedActors(Index);
		const FActorProcessingItem Item = ProcessingQueue[Index];
		if (AActor* Actor = Item.Actor.Get())
		{
			if (Item.bReset)
			{
				MeshBlend::ResetActor(Actor, Item.bSoftReset, MeshBlendProcessor);
			}
			if (Item.bRefresh)
			{
				QueueActor(Actor);
			}
			if (MeshBlendPCGHelper.IsPCGActor(Actor))
			{
				PooledActors.AddWatchedActor(Actor);
			}
		}
		ProcessingQueue.RemoveAtSwap(Index);
		ProcessingQueueCursor = Index;
	}
	ProcessingQueueCursor = 0;
	return true;
}

void AMeshBlendActivator::QueueActor(AActor* Actor)
{
	if (!Actor || Actor->IsGarbage() || Actor->Tags.Contains(MeshBlendNames::HasPrimitiveDataTag()) || !MeshBlend::ShouldBlendActor(Actor))
	{
		return;
	}
	AddEntry(Actor);
}

void AMeshBlendActivator::AddEntry(AActor* Actor)
{
	FActorInformation& Entry = ActorsToCheck.AddDefaulted_GetRef();
	Entry.Actor = Actor;
	Entry.PrefetchAddress = Actor;
	Entry.Bounds = MeshBlend::MakeActorBounds(Actor);
	SkipUntil.Add(Entry.SkipCheckingUntil);
}

void AMeshBlendActivator::RemoveEntry(const int32 Index)
{
	ActorsToCheck.RemoveAtSwap(Index);
	SkipUntil.RemoveAtSwap(Index);
}

void AMeshBlendActivator::OnPooledActorChanged(AActor* Actor)
{
	if (!Actor)
	{
		return;
	}
	Actor->Tags.Remove(MeshBlendNames::HasPrimitiveDataTag());
	AddEntry(Actor);
}

void AMeshBlendActivator::RefreshActor(AActor* Actor, const bool bSoft)
{
	MeshBlend::ResetActor(Actor, bSoft, MeshBlendProcessor);
	QueueActor(Actor);
}

void AMeshBlendActivator::OnActorSpawned(AActor* Actor)
{
	if (Actor && !KnownActors.Contains(TWeakObjectPtr<AActor>(Actor)))
	{
		FActorProcessingItem Item;
		Item.Actor = Actor;
		Item.bRefresh = true;
		AddProcessingItem(Item);
	}
}

void AMeshBlendActivator::OnLevelAdded(ULevel* Level, UWorld* World)
{
	if (Level && World && !Level->IsGarbage())
	{
		LevelsToProcess.Add(Level);
	}
}

void AMeshBlendActivator::EnableBlending(UWorld* World)
{
	ResetQueues();
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		AActor* Actor = *It;
		MeshBlend::ResetActor(Actor, false, MeshBlendProcessor);
		QueueActor(Actor);
		if (MeshBlendPCGHelper.IsPCGActor(Actor))
		{
			PooledActors.AddWatchedActor(Actor);
		}
	}
	IsBlendingEnabled = MeshBlendCVars::Enable.GetValueOnGameThread();
}

void AMeshBlendActivator::DisableBlending(UWorld* World)
{
	IsBlendingEnabled = false;
	ResetQueues();
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		FActorProcessingItem Item;
		Item.Actor = *It;
		Item.bReset = true;
		AddProcessingItem(Item);
	}
}

void AMeshBlendActivator::ResetQueues()
{
	KnownActors.Reset();
	ActorsToCheck.Reset();
	SkipUntil.Reset();
	ActorsToCheckCursor = 0;
	ProcessingQueue.Reset();
	ProcessingQueueCursor = 0;
	LevelsToProcess.Reset();
	LevelsCursor = 0;
	LevelActorCursor = 0;
	CurrentProcessStage = EProcessStage::FindDistance;
	if (MeshBlendProcessor)
	{
		MeshBlendProcessor->ResetBuckets();
	}
}

void AMeshBlendActivator::BeginDestroy()
{
	Super::BeginDestroy();
	ResetQueues();
	MaterialsMissingAutoBlendID.Empty();
}

void AMeshBlendActivator::Destroyed()
{
	FWorldDelegates::LevelAddedToWorld.Remove(LevelAddedHandle);
	if (UWorld* World = GetWorld())
	{
		World->RemoveOnActorSpawnedHandler(ActorSpawnedHandle);
	}
	Super::Destroyed();
}
