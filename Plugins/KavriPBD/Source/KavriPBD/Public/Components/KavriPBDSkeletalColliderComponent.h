#pragma once

// Colliders of a skeletal mesh for the fluid and flesh solver: the physics asset's spheres,
// capsules and boxes, posed by their bones and gathered each frame by the subsystem.

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "KavriPBDSkeletalColliderComponent.generated.h"

class UPhysicsAsset;
class USkeletalMeshComponent;
struct FPBDCollider;
struct FReferenceSkeleton;

// One collision shape of a physics asset, in its bone's space.
struct FKavriPBDBodyShape
{
	// 0 sphere, 1 capsule, 2 box.
	uint8 Type = 0;
	// The body's bone in the mesh's reference skeleton.
	int32 BoneIndex = -1;
	// Relative to the bone; scale always 1.
	FTransform LocalTransform = FTransform::Identity;
	float Radius = 0.f;
	float HalfLength = 0.f;
	FVector HalfExtents = FVector(0.0, 0.0, 0.0);
	FName BoneName;
	// The body and the element both have collision.
	bool bCollisionEnabled = true;
};

// Makes its owner a character of the solver (one character slot) and turns the collision
// bodies of the owner's physics asset into shapes that follow its bones. It registers with its
// world's solver subsystem while registered and never ticks; game thread only:
//
//   UKavriPBDSkeletalColliderComponent* Colliders = NewObject<UKavriPBDSkeletalColliderComponent>(Character);
//   Colliders->RegisterComponent();        // takes a slot at the subsystem's next tick
//   const int32 Slot = Colliders->GetSolverSlot();
UCLASS(ClassGroup = (KavriPBD), meta = (BlueprintSpawnableComponent))
class UKavriPBDSkeletalColliderComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	// The owner's skeletal mesh component to follow; None takes the first.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FName SkeletalMeshComponentName;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bCollisionEnabled = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<UPhysicsAsset> PhysicsAssetOverride;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bSkipDisabledCollision = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FName> ExcludeBones;
	// Added to every radius or box half extent, cm.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float ShapePadding = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float ColliderFriction = 0.4f;
	// Fluid this character owns dies farther than this from it, cm.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FluidKillDistance = 1500.f;

	// -1 while the component has no character slot.
	UFUNCTION(BlueprintPure)
	int32 GetSolverSlot() const { return SolverSlot; }

	void OnRegister() override;
	void OnUnregister() override;

	// The owner's skeletal mesh component this follows (cached, also when none was found). The
	// cached answer is read in line: the gather asks every character every frame.
	USkeletalMeshComponent* GetSkeletalMeshComponent()
	{
		if (USkeletalMeshComponent* Cached = CachedMeshComponent.Get())
		{
			return Cached;
		}
		return FindSkeletalMeshComponent();
	}
	// The reference GetSkeletalMeshComponent answered from last: right after that call it names the
	// object returned, so two such references tell the same component by two words.
	const TWeakObjectPtr<USkeletalMeshComponent>& GetSkeletalMeshComponentReference() const { return CachedMeshComponent; }
	void ForgetSkeletalMeshComponent() { CachedMeshComponent = nullptr; }
	virtual UPhysicsAsset* GetPhysicsAsset();
	// GetPhysicsAsset with the skeletal mesh component GetSkeletalMeshComponent just returned: the
	// same answer without looking the component up again (the gather asks every character every
	// frame). A class that overrides GetPhysicsAsset overrides this too.
	virtual UPhysicsAsset* GetPhysicsAssetWithMesh(const USkeletalMeshComponent* Mesh);
	// The physics asset's shapes after filtering and padding, with their indices in the
	// unfiltered list and its length.
	void BuildBodyShapes(TArray<FKavriPBDBodyShape>& OutBodies, TArray<int32>& OutShapeIndices, int32& OutShapeCount);
	// One shape at its bone's world transform, relative to Origin.
	static void ExportBodyCollider(const FKavriPBDBodyShape& Shape, const FTransform& BoneWorldTransform, const FVector& Origin, int32 OwnerSlot, float InFriction,
		float Adhesion, FPBDCollider& Out);

	// Written by the subsystem's slot rebuild.
	int32 SolverSlot = -1;

protected:
	// This class's own answer to GetPhysicsAsset.
	UPhysicsAsset* GetOwnPhysicsAsset(const USkeletalMeshComponent* Mesh) const;

private:
	USkeletalMeshComponent* FindSkeletalMeshComponent();

	TWeakObjectPtr<USkeletalMeshComponent> CachedMeshComponent;
};

namespace KavriPBD
{
	// Every sphere, capsule and box of the physics asset's bodies whose bone the skeleton has, in the asset's order.
	void EnumeratePhysicsAssetShapes(const UPhysicsAsset* PhysicsAsset, const FReferenceSkeleton& Skeleton, TArray<FKavriPBDBodyShape>& OutShapes);
}
