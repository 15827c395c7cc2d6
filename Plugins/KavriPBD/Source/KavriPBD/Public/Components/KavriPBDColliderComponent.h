#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Settings/KavriPBDTypes.h"
#include "KavriPBDColliderComponent.generated.h"

struct FPBDCollider;

// One analytic shape that fluid and flesh collide with (a floor, a basin), placed by the
// component's world transform. It registers with its world's solver subsystem while registered,
// never ticks, and is read by the subsystem once per step (game thread):
//
//   UKavriPBDColliderComponent* Floor = NewObject<UKavriPBDColliderComponent>(Actor);
//   Floor->Shape = EKavriPBDColliderShape::Plane;
//   Floor->RegisterComponent();
UCLASS(ClassGroup = (KavriPBD), meta = (BlueprintSpawnableComponent))
class UKavriPBDColliderComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EKavriPBDColliderShape Shape = EKavriPBDColliderShape::Plane;
	// Sphere and capsule radius, cm.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Radius = 50.f;
	// Capsule half length along the component's z axis, cm.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float HalfLength = 50.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector BoxExtent = FVector(50.0, 50.0, 50.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Friction = 0.3f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AdhesionScale = 1.f;
	// A disabled collider is left out of the steps without leaving the solver.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bEnabled = true;

	void OnRegister() override;
	void OnUnregister() override;

	// The shape relative to Origin; sizes scale by the largest absolute world-scale component.
	void ExportCollider(const FVector& Origin, FPBDCollider& Out) const;
};
