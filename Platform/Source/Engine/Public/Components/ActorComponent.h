#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "ActorComponent.generated.h"

class AActor;
class FActorComponentInstanceData;
class UWorld;

// A part of an actor: registered with the actor's world, begins play with it, may tick.
UCLASS(Abstract)
class UActorComponent : public UObject
{
	GENERATED_BODY()

public:
	FActorComponentTickFunction PrimaryComponentTick;

	AActor* GetOwner() const;
	UWorld* GetWorld() const override;

	// Registers with the owner's world (OnRegister, then BeginPlay when the world already plays).
	void RegisterComponent();
	void RegisterComponentWithWorld(UWorld* InWorld);
	void UnregisterComponent();
	bool IsRegistered() const { return bRegistered; }
	void DestroyComponent(bool bPromoteChildren = false);
	bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

	virtual void OnRegister();
	virtual void OnUnregister();
	virtual void InitializeComponent() {}
	virtual void UninitializeComponent() {}
	virtual void BeginPlay();
	virtual void EndPlay(EEndPlayReason::Type EndPlayReason);
	virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) {}
	virtual void OnComponentDestroyed(bool bDestroyingHierarchy) {}
	// The world's origin moved by InOffset; AActor::ApplyWorldOffset runs it on every component.
	virtual void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift) {}
	bool HasBegunPlay() const { return bHasBegunPlay; }
	// Once, when the actor that spawns the component is made (before its components register).
	virtual void OnComponentCreated() { bHasBeenCreated = true; }
	bool HasBeenCreated() const { return bHasBeenCreated; }
	// What the component keeps across a construction-script rerun; null when nothing.
	virtual TUniquePtr<FActorComponentInstanceData> GetComponentInstanceData() const;

	void SetComponentTickEnabled(bool bEnabled) { PrimaryComponentTick.SetTickFunctionEnable(bEnabled); }
	bool IsComponentTickEnabled() const { return PrimaryComponentTick.bCanEverTick && PrimaryComponentTick.IsTickFunctionEnabled(); }

	// Made at registration for components that want one, destroyed at unregistration.
	void CreatePhysicsState();
	void DestroyPhysicsState();
	void RecreatePhysicsState();
	bool IsPhysicsStateCreated() const { return bPhysicsStateCreated; }

	void SetCanEverAffectNavigation(bool bRelevant) { bCanEverAffectNavigation = bRelevant; }
	bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

	// Tells the renderer to take the component's state again (counted); a registered component's
	// render state is made again at once.
	void MarkRenderStateDirty();
	// Made at registration, destroyed at unregistration and destruction.
	void CreateRenderState();
	void DestroyRenderState();
	bool IsRenderStateCreated() const { return bRenderStateCreated; }
	int32 GetNumRenderStateDirtyMarks() const { return NumRenderStateDirtyMarks; }

	bool ComponentHasTag(FName Tag) const { return ComponentTags.Contains(Tag); }
	UPROPERTY()
	TArray<FName> ComponentTags;

	void PostInitProperties() override;
	void BeginDestroy() override;

protected:
	virtual bool ShouldCreatePhysicsState() const { return false; }
	virtual void OnCreatePhysicsState() {}
	virtual void OnDestroyPhysicsState() {}
	virtual void CreateRenderState_Concurrent() {}
	virtual void DestroyRenderState_Concurrent() {}

	bool bCanEverAffectNavigation = true;

private:
	friend class AActor;
	bool bRegistered = false;
	bool bHasBegunPlay = false;
	bool bHasBeenCreated = false;
	bool bIsBeingDestroyed = false;
	bool bPhysicsStateCreated = false;
	bool bRenderStateCreated = false;
	int32 NumRenderStateDirtyMarks = 0;
	UWorld* WorldPrivate = nullptr;
};
