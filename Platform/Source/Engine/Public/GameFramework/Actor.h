#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/TeleportType.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Actor.generated.h"

struct FHitResult;
class UActorComponent;
class USceneComponent;
class UWorld;

// Something placed in a world: owns components, begins and ends play, may tick each frame.
UCLASS()
class AActor : public UObject
{
	GENERATED_BODY()

public:
	FActorTickFunction PrimaryActorTick;

	UWorld* GetWorld() const override;
	ENetMode GetNetMode() const;

	// Begin play for the actor and its registered components (once).
	void DispatchBeginPlay();
	virtual void BeginPlay();
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
	virtual void Tick(float DeltaSeconds);
	// Runs the actor's tick by hand, whether or not its tick function is enabled.
	virtual void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction);
	virtual void Destroyed() {}
	// Runs when the actor is placed or its construction is rerun (the transform it is placed at).
	virtual void OnConstruction(const FTransform& Transform) {}
	// Moves the actor with a shift of the world's origin: every component's ApplyWorldOffset runs
	// (the root and unattached components move by InOffset). Attached children are never carried
	// along with their parent, so an override that keeps them in place relative to it must do so.
	virtual void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift);
	bool Destroy();
	bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }

	void SetActorTickEnabled(bool bEnabled) { PrimaryActorTick.SetTickFunctionEnable(bEnabled); }
	bool IsActorTickEnabled() const { return PrimaryActorTick.bCanEverTick && PrimaryActorTick.IsTickFunctionEnabled(); }

	USceneComponent* GetRootComponent() const { return RootComponent; }
	void SetRootComponent(USceneComponent* NewRootComponent);
	// The root component's location; the origin without one.
	FVector GetActorLocation() const;
	// The root component's world scale; one without a root.
	FVector GetActorScale3D() const;
	void SetActorScale3D(const FVector& NewScale3D);
	// The stand-in neither sweeps nor teleports physics: the move always happens.
	bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	// The root component's world rotation; zero without a root.
	FRotator GetActorRotation() const;
	FQuat GetActorQuat() const { return GetActorRotation().Quaternion(); }
	bool SetActorRotation(const FRotator& NewRotation);
	bool SetActorRotation(const FQuat& NewRotation) { return SetActorRotation(NewRotation.Rotator()); }
	// The root component's world placement; identity without a root.
	FTransform GetActorTransform() const;
	bool SetActorTransform(const FTransform& NewTransform);

	// An actor without collision is skipped by every trace and sweep, whatever its components say.
	void SetActorEnableCollision(bool bNewActorEnableCollision) { bActorEnableCollision = bNewActorEnableCollision; }
	bool GetActorEnableCollision() const { return bActorEnableCollision; }

	// Whether the actor ticks when only editor viewports tick (no play).
	virtual bool ShouldTickIfViewportsOnly() const { return false; }

	// Whether the actor's name means the same object on every machine of a session, so that peers
	// can address it by name: actors placed in a level (loaded or marked with SetNetStartup),
	// class defaults and archetypes, and actors forced net-addressable.
	virtual bool IsNameStableForNetworking() const;
	bool IsNetStartupActor() const { return bNetStartup || HasAnyFlags(RF_WasLoaded); }
	// Marks the actor as placed in its level rather than spawned at run time.
	void SetNetStartup(bool bNewNetStartup) { bNetStartup = bNewNetStartup; }
	void SetNetAddressable() { bForceNetAddressable = true; }

	// Whether the actor takes part in replication.
	UPROPERTY()
	bool bReplicates = false;

	ENetRole GetLocalRole() const { return Role; }
	void SetRole(ENetRole InRole) { Role = InRole; }
	bool HasAuthority() const { return Role == ROLE_Authority; }

	// Rendered within the last Tolerance seconds of world time (LastRenderTime is set by the renderer).
	bool WasRecentlyRendered(float Tolerance = 0.2f) const;
	float LastRenderTime = -1000.0f;

	bool ActorHasTag(FName Tag) const { return Tags.Contains(Tag); }
	UPROPERTY()
	TArray<FName> Tags;

	void RegisterAllComponents();
	void UnregisterAllComponents();
	// Run at the end of RegisterAllComponents and UnregisterAllComponents: the actor entered its
	// world (a spawn, a level coming back) or left it (destruction, its world cleaned up).
	virtual void PostRegisterAllComponents() {}
	virtual void PostUnregisterAllComponents() {}
	// Rebuilds the actor from its construction scripts. The stand-in keeps its components, so
	// each component gets back, through FComponentInstanceDataCache::ApplyRerun, what it handed
	// over in its record.
	void RerunConstructionScripts();

	// Hides or shows the actor in game; its scene components hear of it (OnActorVisibilityChanged).
	void SetActorHiddenInGame(bool bNewHidden);
	bool IsHidden() const { return bHidden; }
	const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
	// The owned components of class T (child actors have none of their own here).
	template<typename T, typename AllocatorType>
	void GetComponents(TArray<T*, AllocatorType>& OutComponents, bool bIncludeFromChildActors = false) const
	{
		OutComponents.Reset();
		for (UActorComponent* Component : OwnedComponents)
		{
			if (IsComponentOf(Component, T::StaticClass()))
			{
				OutComponents.Add(static_cast<T*>(Component));
			}
		}
	}
	// The box around the primitive components' bounds (origin and half extent; zero without any).
	void GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors = false) const;
	// The last world time any view rendered the actor.
	float GetLastRenderTime() const { return LastRenderTime; }

	AActor* GetOwner() const { return Owner; }
	void SetOwner(AActor* NewOwner) { Owner = NewOwner; }
	UActorComponent* FindComponentByClass(const UClass* ComponentClass) const;
	template<typename T>
	T* FindComponentByClass() const
	{
		return static_cast<T*>(FindComponentByClass(T::StaticClass()));
	}
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);
	// Components made at run time rather than by the class; a subset of the owned components.
	void AddInstanceComponent(UActorComponent* Component);
	const TArray<UActorComponent*>& GetInstanceComponents() const { return InstanceComponents; }

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	UPROPERTY()
	TObjectPtr<AActor> Owner;

protected:
	// Also an owned component; reported to the collector by AddReferencedObjects.
	TObjectPtr<USceneComponent> RootComponent;

private:
	friend class UWorld;
	static bool IsComponentOf(const UActorComponent* Component, const UClass* Class);
	// Ticks the actor, then its ticking components.
	void TickActorAndComponents(float DeltaSeconds, ELevelTick TickType);
	void RouteEndPlay(EEndPlayReason::Type Reason);

	TArray<UActorComponent*> OwnedComponents;
	TArray<UActorComponent*> InstanceComponents;
	bool bActorHasBegunPlay = false;
	bool bActorIsBeingDestroyed = false;
	bool bEndPlayRouted = false;
	bool bHidden = false;
	bool bNetStartup = false;
	bool bForceNetAddressable = false;
	bool bActorEnableCollision = true;
	// Set when its world lets it go (destroyed, or the world torn down), so that a world tick
	// already under way skips it without looking through the world's actors.
	bool bRemovedFromWorld = false;
	ENetRole Role = ROLE_Authority;
};
