#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "PCGCommon.h"
#include "PCGManagedResources.generated.h"

class AActor;
class UActorComponent;

// What a generation left in the world for its component: actors, components. The component keeps
// them between generations so that the next one can reuse or clean them up.
//
//     UPCGManagedActors* Resource = NewObject<UPCGManagedActors>(Component);
//     Resource->GeneratedActorsArray.Add(Actor);
//     Component->AddToManagedResources(Resource);
//
// The cycle, on the game thread: before a generation every resource is marked unused; a node that
// finds an identical earlier result by its checksum marks it reused (it stays as it is), one that
// adds to a resource marks it used; after the generation, each resource still unused is released
// and dropped. Cleanup releases them all.
UCLASS()
class PCG_API UPCGManagedResource : public UObject
{
	GENERATED_BODY()

public:
	// The checksum of what made the resource; invalid when it cannot be reused.
	FPCGCrc Crc;
	UPROPERTY()
	bool bIsMarkedUnused = false;

	// Frees what the resource holds; true when the resource itself can go.
	virtual bool Release(bool bHardRelease);
	// After a generation: true, the resource released, when nothing marked it used or reused.
	virtual bool ReleaseIfUnused();
	virtual void MarkAsUsed();
	virtual void MarkAsReused();
	void MarkAsUnused()
	{
		bIsMarkedUnused = true;
	}
};

// A component a generation added to an actor.
UCLASS()
class PCG_API UPCGManagedComponent : public UPCGManagedResource
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TSoftObjectPtr<UActorComponent> GeneratedComponent;

	// Destroys the component unless it can be reset and the release is soft.
	bool Release(bool bHardRelease) override;
	bool ReleaseIfUnused() override;
	// A component used again after a generation marked it unused starts from its reset state.
	void MarkAsUsed() override;

	virtual void ForgetComponent()
	{
		GeneratedComponent.Reset();
	}
	virtual void ResetComponent()
	{
	}
	virtual bool SupportsComponentReset() const
	{
		return false;
	}
};

// Actors a generation spawned.
UCLASS()
class PCG_API UPCGManagedActors : public UPCGManagedResource
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TArray<TSoftObjectPtr<AActor>> GeneratedActorsArray;

	// Destroys the actors still alive.
	bool Release(bool bHardRelease) override;
};
