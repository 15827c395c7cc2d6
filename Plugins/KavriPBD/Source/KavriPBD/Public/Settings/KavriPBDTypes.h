#pragma once

// Enumerations and small settings shared by the solver's settings and components: collider
// shapes, flesh particle sources and bind modes, level-of-detail tiers, fluid types.

#include "CoreMinimal.h"
#include "KavriPBDTypes.generated.h"

// The shape of an analytic collider; its value travels to the GPU as a float (FPBDCollider::Shape).
UENUM(BlueprintType)
enum class EKavriPBDColliderShape : uint8
{
	Sphere = 0,
	Capsule = 1,
	Box = 2,
	Plane = 3,
};

UENUM(BlueprintType)
enum class EKavriPBDFleshParticleSource : uint8
{
	MeshVertices = 0,
	VolumeFill = 1,
};

UENUM(BlueprintType)
enum class EKavriPBDFleshBindMode : uint8
{
	Particles = 0,
	Clusters = 1,
};

// How much of the solve a character gets; higher is cheaper.
UENUM(BlueprintType)
enum class EKavriPBDLODTier : uint8
{
	Full = 0,
	Reduced = 1,
	Cheap = 2,
	Off = 3,
};

// The fluid kinds; the value indexes the settings' material list and the GPU material table.
UENUM(BlueprintType)
enum class EKavriPBDFluidType : uint8
{
	Urine = 0,
	Drool = 1,
	Blood = 2,
	Sweat = 3,
	Custom1 = 4,
	Custom2 = 5,
	Custom3 = 6,
	Custom4 = 7,
};

// How one fluid kind behaves; the colour is for drawing and stains only and never reaches the solver.
USTRUCT(BlueprintType)
struct FKavriPBDFluidMaterial
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Viscosity = 0.05f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Cohesion = 0.1f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Adhesion = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Friction = 0.2f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Drag = 0.05f;
	// Seconds a particle must stay slow before it settles.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SettleTime = 1.5f;
	// Speed in cm/s below which a particle counts as slow.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SettleSpeed = 8.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Vorticity = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor Color = FLinearColor(0.9f, 0.8f, 0.2f, 0.6f);
};
