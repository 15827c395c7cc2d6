#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "VoxelCollisionComponent.generated.h"

class UBodySetup;
struct FVoxelCollider;

// Carries one chunk's collider into the world's physics scene. The collider's triangle mesh goes
// into the component's own transient body setup as complex collision traced as simple, so nothing
// is cooked and the body exists when SetCollider returns.
//
//     UVoxelCollisionComponent* Component = Runtime.CreateComponent<UVoxelCollisionComponent>();
//     Component->SetCollider(Collider, InvokerCollision, bDoubleSided, bOverlapEvents, Placement);
//     ...
//     Component->ClearCollider();   // before the component goes back to its pool
//
// Material slot i is the `Material` of the collider's SurfaceTypes[i] (null when the handle does
// not resolve). Game thread.
UCLASS()
class UVoxelCollisionComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	// Replaces the collider; the body takes BodyInstanceToCopy's collision settings.
	void SetCollider(const TSharedPtr<const FVoxelCollider>& NewCollider, const FBodyInstance& BodyInstanceToCopy, bool bDoubleSided, bool bNewGenerateOverlapEvents, const FTransform& RelativeTransform);
	// Drops the collider and the body: no materials, no physics state.
	void ClearCollider();
	const TSharedPtr<const FVoxelCollider>& GetCollider() const { return Collider; }

	UBodySetup* GetBodySetup() override;
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	int32 GetNumMaterials() const override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

protected:
	bool ShouldCreatePhysicsState() const override;

private:
	UPROPERTY(Transient)
	TObjectPtr<UBodySetup> BodySetup;

	TSharedPtr<const FVoxelCollider> Collider;
};

// A static-mesh component whose collision is a collider in place of its mesh's: the render chunks
// of editor worlds use it. Its override materials are the collider's surface-type materials.
UCLASS()
class UVoxelStaticMeshCollisionComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	// Copies the collision settings; call it before SetCollider.
	void SetBodyInstance(const FBodyInstance& NewBodyInstance);
	void SetCollider(const TSharedPtr<const FVoxelCollider>& NewCollider, bool bDoubleSided, bool bNewGenerateOverlapEvents);
	const TSharedPtr<const FVoxelCollider>& GetCollider() const { return Collider; }

	UBodySetup* GetBodySetup() override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

protected:
	bool ShouldCreatePhysicsState() const override;

private:
	UPROPERTY(Transient)
	TObjectPtr<UBodySetup> BodySetup;

	TSharedPtr<const FVoxelCollider> Collider;
};
