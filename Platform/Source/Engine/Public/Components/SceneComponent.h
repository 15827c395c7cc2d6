#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Containers/EnumAsByte.h"
#include "SceneComponent.generated.h"

namespace EComponentMobility
{
	enum Type
	{
		Static,
		Stationary,
		Movable,
	};
}

// A component with a place in the world. The stand-in keeps the world location and rotation
// directly; there is no attachment hierarchy yet.
UCLASS()
class USceneComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	FVector GetComponentLocation() const { return ComponentLocation; }
	FRotator GetComponentRotation() const { return ComponentRotation; }
	void SetWorldLocation(const FVector& NewLocation) { ComponentLocation = NewLocation; }
	void SetWorldRotation(const FRotator& NewRotation) { ComponentRotation = NewRotation; }

	TEnumAsByte<EComponentMobility::Type> Mobility = EComponentMobility::Movable;

private:
	FVector ComponentLocation = FVector::ZeroVector;
	FRotator ComponentRotation = FRotator::ZeroRotator;
};

// A scene component that can be rendered or simulate physics; the stand-in keeps the flags and
// the render times a renderer would write.
UCLASS()
class UPrimitiveComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	bool IsSimulatingPhysics(FName BoneName = NAME_None) const { return bSimulatePhysics; }
	void SetSimulatePhysics(bool bSimulate) { bSimulatePhysics = bSimulate; }

	// World times of the last render in any view, and on screen.
	float LastRenderTime = -1000.0f;
	float LastRenderTimeOnScreen = -1000.0f;

private:
	bool bSimulatePhysics = false;
};
