#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/Object.h"
#include "Actor.generated.h"

class UActorComponent;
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
	virtual void Destroyed() {}
	bool Destroy();
	bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }

	void SetActorTickEnabled(bool bEnabled) { PrimaryActorTick.SetTickFunctionEnable(bEnabled); }
	bool IsActorTickEnabled() const { return PrimaryActorTick.bCanEverTick && PrimaryActorTick.IsTickFunctionEnabled(); }

	void RegisterAllComponents();
	void UnregisterAllComponents();
	const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
	UActorComponent* FindComponentByClass(const UClass* ComponentClass) const;
	template<typename T>
	T* FindComponentByClass() const
	{
		return static_cast<T*>(FindComponentByClass(T::StaticClass()));
	}
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
	friend class UWorld;
	// Ticks the actor, then its ticking components.
	void TickActorAndComponents(float DeltaSeconds, ELevelTick TickType);
	void RouteEndPlay(EEndPlayReason::Type Reason);

	TArray<UActorComponent*> OwnedComponents;
	bool bActorHasBegunPlay = false;
	bool bActorIsBeingDestroyed = false;
	bool bEndPlayRouted = false;
};
