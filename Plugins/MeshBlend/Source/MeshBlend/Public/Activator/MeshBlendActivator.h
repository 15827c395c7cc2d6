#pragma once

// The actor that switches mesh blending on for its world (AMeshBlendActivator), with the queues it
// works through nearest to the camera first. Game thread only.

#include "CoreMinimal.h"
#include "Activator/MeshBlendPCGHelper.h"
#include "Activator/MeshBlendPooledActors.h"
#include "Blending/MeshBlendActorFunctions.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"
#include "MeshBlendActivator.generated.h"

class ULevel;
class UMeshBlendProcessor;
class UWorld;

UENUM()
enum class EProcessStage : uint8
{
	FindDistance = 0,
	ProcessActors = 1,
};

USTRUCT()
struct FActorInformation
{
	GENERATED_BODY()

	TWeakObjectPtr<AActor> Actor;

	UPROPERTY()
	FActorBounds Bounds;

	// Seconds on MeshBlend::GetCurrentTime before which the entry is not weighed again.
	UPROPERTY()
	double SkipCheckingUntil = 0.0;

	// Where the actor was when the entry was made, only to ask for its lines ahead of time: never
	// read through (the actor is Actor's to resolve).
	const AActor* PrefetchAddress = nullptr;
};

USTRUCT()
struct FActorProcessingItem
{
	GENERATED_BODY()

	TWeakObjectPtr<AActor> Actor;

	UPROPERTY()
	bool bReset = false;
	UPROPERTY()
	bool bSoftReset = false;
	UPROPERTY()
	bool bRefresh = false;

	// As FActorInformation's: never read through.
	const AActor* PrefetchAddress = nullptr;
};

USTRUCT()
struct FActorCheckAgainItem
{
	GENERATED_BODY()

	UPROPERTY()
	bool HasBeenCheckedOnce = false;
	UPROPERTY()
	double StopCheckingAfter = 0.0;
};

// Switches mesh blending on for the world it is placed in: it queues every actor that should blend
// (of loaded levels, spawned later, or handed back by the watch list of procedural actors) and
// lets its processor write their blend values, nearest to the camera first, within ProcessBudget
// milliseconds of each tick.
//
// Each tick queues the actors of new levels, rescans the watch list (every 100th tick; after each
// scan the processor forgets the boxes of destroyed components), runs the pending resets and
// refreshes, then alternates two stages over the waiting actors: FindDistance samples every 50th
// to find the next distance band around the camera, ProcessActors blends the actors inside it. Any step the budget cuts resumes at the same entry next tick. Switching
// "r.MeshBlend.Enable" off resets every actor; switching it on again requeues all of them at once.
// Game thread only.
UCLASS(config = Engine)
class MESHBLEND_API AMeshBlendActivator : public AActor
{
	GENERATED_BODY()

public:
	AMeshBlendActivator();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void BeginDestroy() override;
	void Destroyed() override;

	// The first activator of the world, or null.
	static AMeshBlendActivator* FindActivator(const UWorld* World);
	// Resets the actor (softly: tags only) and queues it again.
	void RefreshActor(AActor* Actor, bool bSoft);
	void OnPooledActorChanged(AActor* Actor);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "MeshBlend")
	float ProcessBudget = 0.3f;

	// For tests and the headless run.
	UMeshBlendProcessor* GetProcessor() const { return MeshBlendProcessor; }
	bool IsBlending() const { return IsBlendingEnabled; }
	int32 GetNumActorsToCheck() const { return ActorsToCheck.Num(); }
	int32 GetNumQueuedItems() const { return ProcessingQueue.Num(); }
	int32 GetNumLevelsToProcess() const { return LevelsToProcess.Num(); }
	bool IsKnownActor(const AActor* Actor) const { return KnownActors.Contains(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor))); }
	const TArray<FActorInformation>& GetActorsToCheck() const { return ActorsToCheck; }
	const FMeshBlendPooledActors& GetPooledActors() const { return PooledActors; }
	EProcessStage GetProcessStage() const { return CurrentProcessStage; }
	float GetCurrentMaxRadius() const { return CurrentMaxRadius; }

private:
	void InitializeActivator();
	void ResetQueues();
	void EnableBlending(UWorld* World);
	void DisableBlending(UWorld* World);
	void QueueActor(AActor* Actor);
	// Appends an entry for the actor, and removes the entry at Index by swap removal.
	void AddEntry(AActor* Actor);
	void RemoveEntry(int32 Index);
	void AddProcessingItem(const FActorProcessingItem& Item);
	bool ProcessLevels(double Deadline);
	bool ProcessQueue(double Deadline);
	bool FindDistanceStage(double Deadline, const FVector& Camera);
	bool ProcessActorsStage(double Deadline, double Now, const FVector& Camera);
	// Actor is the entry's, resolved by the caller.
	static float GetWeightedDistance(const FActorInformation& Entry, const AActor* Actor, const FVector& Camera, double WorldTime);
	// Where an actor's last render time lies in it, and the prefetch of the actors the
	// ProcessActors stage will weigh after the entry at Index.
	ptrdiff_t GetRenderTimeOffset() const;
	ptrdiff_t GetTagsOffset() const;
	ptrdiff_t GetComponentsOffset() const;
	// Where the stage's prefetch of the entries it will weigh stands: the next entry it looks at
	// and how many of the entries before that, from the one in hand, it asked for.
	struct FEntryPrefetch
	{
		double Now = 0.0;
		ptrdiff_t RenderTimeOffset = 0;
		int32 Cursor = 0;
		int32 NumAhead = 0;
	};
	void PrefetchEntryActors(FEntryPrefetch& Prefetch, int32 Index) const;
	// The prefetch of the actors ProcessQueue takes some items after the one at Index.
	void PrefetchQueuedActors(int32 Index) const;
	void RestartStages();
	void OnActorSpawned(AActor* Actor);
	void OnLevelAdded(ULevel* Level, UWorld* World);

	UPROPERTY(Transient)
	float CurrentMaxRadius = 0.0f;
	UPROPERTY(Transient)
	EProcessStage CurrentProcessStage = EProcessStage::FindDistance;
	UPROPERTY(Transient)
	FMeshBlendPooledActors PooledActors;
	UPROPERTY(Transient)
	FMeshBlendPCGHelper MeshBlendPCGHelper;
	UPROPERTY(Transient)
	TSet<FString> MaterialsMissingAutoBlendID;
	UPROPERTY(Transient)
	bool CachedCVarMeshBlendEnable = true;
	UPROPERTY(Transient)
	bool CachedMeshBlendRunInEditor = false;
	UPROPERTY(Transient)
	bool IsBlendingEnabled = false;
	UPROPERTY(Transient)
	bool IsInitialized = false;
	UPROPERTY(Transient)
	TObjectPtr<UMeshBlendProcessor> MeshBlendProcessor;

	TSet<TWeakObjectPtr<AActor>> KnownActors;
	TArray<FActorInformation> ActorsToCheck;
	// The entries' SkipCheckingUntil again, in their order: the stage passes most entries over on
	// it alone, and a dense array of it is eight bytes a look instead of a whole entry.
	TArray<double> SkipUntil;
	int32 ActorsToCheckCursor = 0;
	TArray<FActorProcessingItem> ProcessingQueue;
	int32 ProcessingQueueCursor = 0;
	// A finished watch-list scan leaves the processor's sweep of destroyed components to run,
	// within the budget like the other steps.
	bool bForgetDestroyedPending = false;
	TArray<TWeakObjectPtr<ULevel>> LevelsToProcess;
	int32 LevelsCursor = 0;
	int32 LevelActorCursor = 0;

	FDelegateHandle ActorSpawnedHandle;
	FDelegateHandle LevelAddedHandle;
};
