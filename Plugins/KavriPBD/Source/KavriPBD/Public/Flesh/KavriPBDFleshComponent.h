#pragma once

// The flesh of one character: a component naming a flesh asset, simulated by the world's
// subsystem, with where its data lie in the solver's buffers for the deformer. Game thread.

#include "CoreMinimal.h"
#include "Components/KavriPBDSkeletalColliderComponent.h"
#include "Settings/KavriPBDTypes.h"
#include "KavriPBDFleshComponent.generated.h"

class UKavriPBDFleshAsset;

// Where a flesh character's data lie in the solver's buffers; eight words, read by the deformer.
struct FKavriPBDFleshSolverCache
{
	int32 SolverSlot = -1;
	int32 ParticleStart = 0;
	int32 ParticleCount = 0;
	int32 ClusterStart = 0;
	int32 ClusterCount = 0;
	int32 BindStart = 0;
	int32 BindCount = 0;
	// 1 when the asset was baked with the bind mode Particles.
	int32 bBindToParticles = 0;
};
static_assert(sizeof(FKavriPBDFleshSolverCache) == 32);

// Soft flesh on a character: a baked flesh asset, run-time scales of its material and the
// character's current level-of-detail tier. Being a skeletal collider, it also makes the owner
// a character of the solver. Game thread only:
//
//   UKavriPBDFleshComponent* Flesh = NewObject<UKavriPBDFleshComponent>(Character);
//   Flesh->FleshAsset = Asset;           // baked for the character's mesh
//   Flesh->RegisterComponent();          // simulated from the subsystem's next step
//   Flesh->ResetSimulation();            // back to the skinned pose at the next active frame
UCLASS(ClassGroup = (KavriPBD), meta = (BlueprintSpawnableComponent))
class UKavriPBDFleshComponent : public UKavriPBDSkeletalColliderComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TObjectPtr<UKavriPBDFleshAsset> FleshAsset;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bSimulate = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float StiffnessScale = 1.f;
	// Used as max(0, value).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PinningScale = 1.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float DampingScale = 1.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float MassScale = 1.f;
	// Multiplied by the setting FleshGravityScale.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float GravityScale = 1.f;
	// Clamped to 0 to 1.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float InertiaScale = 0.25f;
	// None: the mesh component's transform drives the inertia.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName InertiaReferenceBone;
	// Its weight blends the stiffness and mass scales towards MorphStiffnessScale.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName MaterialScaleMorph;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float MorphStiffnessScale = 0.7f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bForceLOD = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EKavriPBDLODTier ForcedLOD = EKavriPBDLODTier::Full;

	UFUNCTION(BlueprintPure)
	EKavriPBDLODTier GetCurrentLOD() const { return CurrentLOD; }
	UFUNCTION(BlueprintCallable)
	void ResetSimulation() { bResetPending = true; }

	void BeginPlay() override;
	UPhysicsAsset* GetPhysicsAsset() override;
	UPhysicsAsset* GetPhysicsAssetWithMesh(const USkeletalMeshComponent* Mesh) override;
	// The weight of MaterialScaleMorph on the mesh, 0 to 1.
	float GetMaterialMorphWeight();

	// Written by the subsystem's rebuild and gather.
	FKavriPBDFleshSolverCache SolverCache;
	EKavriPBDLODTier CurrentLOD = EKavriPBDLODTier::Off;
	bool bResetPending = true;
	bool bReducedTickToggle = false;
};

namespace KavriPBD
{
	// The morph target's weight on the component: among its active morph targets when the mesh has
	// that morph and some are active, else the per-component weight; 0 without a component.
	float GetMorphWeight(const USkeletalMeshComponent* MeshComponent, FName MorphName);
}
