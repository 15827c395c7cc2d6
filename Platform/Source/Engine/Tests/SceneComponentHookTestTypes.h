#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Engine/SceneComponentInstanceData.h"
#include "GameFramework/Actor.h"
#include "SceneComponentHookTestTypes.generated.h"

// Counts the scene-component hooks it hears and keeps a value across a construction-script rerun.
UCLASS()
class UTestHookedSceneComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	int32 NumVisibilityChanged = 0;
	int32 NumHiddenInGameChanged = 0;
	int32 NumActorVisibilityChanged = 0;
	int32 NumUpdateBounds = 0;
	int32 NumWorldOffsets = 0;
	int32 NumCreated = 0;
	int32 NumRegisteredWhenCreated = 0;
	int32 Kept = 0;
	// Starts true so that a false value proves OnUnregister ran and that the base call had already
	// cleared the registration.
	bool bRegisteredAfterBaseUnregister = true;

	void OnUnregister() override
	{
		Super::OnUnregister();
		bRegisteredAfterBaseUnregister = IsRegistered();
	}
	void OnVisibilityChanged() override { ++NumVisibilityChanged; }
	void OnHiddenInGameChanged() override { ++NumHiddenInGameChanged; }
	void OnActorVisibilityChanged() override { ++NumActorVisibilityChanged; }
	void UpdateBounds() override
	{
		Super::UpdateBounds();
		++NumUpdateBounds;
	}
	void ApplyWorldOffset(const FVector& InOffset, const bool bWorldShift) override
	{
		Super::ApplyWorldOffset(InOffset, bWorldShift);
		++NumWorldOffsets;
	}
	void OnComponentCreated() override
	{
		Super::OnComponentCreated();
		++NumCreated;
		// Stays 0 while NumCreated rises if creation comes before registration.
		NumRegisteredWhenCreated += IsRegistered() ? 1 : 0;
	}
	TUniquePtr<FActorComponentInstanceData> GetComponentInstanceData() const override;
};

class FTestHookedSceneComponentInstanceData : public FSceneComponentInstanceData
{
public:
	int32 Kept = 0;

	explicit FTestHookedSceneComponentInstanceData(const UTestHookedSceneComponent& Source)
		: FSceneComponentInstanceData(&Source)
		, Kept(Source.Kept)
	{
	}
	// Reports data even when Kept is 0.
	bool ContainsData() const override { return true; }
	void ApplyToComponent(UActorComponent* Component, ECacheApplyPhase Phase) override;
};

UCLASS()
class ATestHookedActor : public AActor
{
	GENERATED_BODY()

public:
	ATestHookedActor();

	UPROPERTY()
	TObjectPtr<UTestHookedSceneComponent> Hooked;
};
