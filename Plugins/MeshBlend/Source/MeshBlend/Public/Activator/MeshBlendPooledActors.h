#pragma once

// The watch list of actors whose meshes change after they were blended; the activator rescans it
// and blends them again. Game thread.

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/WeakObjectPtr.h"
#include "MeshBlendPooledActors.generated.h"

class AActor;
class UMeshComponent;

DECLARE_DELEGATE_OneParam(FOnMeshBlendPooledActorChanged, AActor*);

// Actors whose meshes change after they were blended (procedural volumes and partition actors).
// Every 100th call of TickWatchedActors scans them; an actor with a new mesh component, or an
// instanced component whose instance count changed, is handed to OnActorChanged, and the changed
// components lose their "AutoBlend_HasPrimitiveData" tag so they are written again. A scan cut by
// the deadline continues at the next call. Game thread.
USTRUCT()
struct MESHBLEND_API FMeshBlendPooledActors
{
	GENERATED_BODY()

	static constexpr int32 ScanInterval = 100;

	FOnMeshBlendPooledActorChanged OnActorChanged;

	void AddWatchedActor(AActor* Actor);
	// True when no scan was due or the scan finished; false when the deadline cut it.
	bool TickWatchedActors(double Deadline);
	bool HaveComponentsChanged(AActor* Actor);
	bool HasComponentChanged(UMeshComponent* Component);

	int32 GetNumWatchedActors() const { return WatchedActors.Num(); }
	int32 GetNumBoundMeshComponents() const { return BoundMeshComponents.Num(); }
	// Whether the last call finished a scan (the moment to prune what the scan found gone).
	bool HasJustFinishedScan() const { return bJustFinishedScan; }

private:
	int32 ScanCountdown = 0;
	TArray<TWeakObjectPtr<AActor>> WatchedActors;
	int32 WatchedCursor = 0;
	bool bJustFinishedScan = false;

	UPROPERTY()
	TMap<TWeakObjectPtr<UMeshComponent>, int32> BoundMeshComponents;
};
