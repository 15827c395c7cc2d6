/*
 * Puts a prebuilt voxel collider into the physics scene through a component, in two variants: a
 * plain collision component and one based on a static mesh component. In both, SetCollider stores
 * the shared collider, refills a body setup that is made once and then reused, and recreates the
 * physics state. The stored collider also supplies the bounds, and without one no physics state is
 * created.
 */
#include "Collision/VoxelCollisionComponent.h"

#include "Collision/VoxelCollider.h"
#include "Materials/MaterialInterface.h"
#include "PhysicsEngine/BodySetup.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Utilities/VoxelBodyInstanceUtilities.h"

namespace
{
	// ElementIndex is a position in the collider's SurfaceTypes. The result is null for a missing
	// collider, an index out of range, an asset that is gone or of another class, and an asset
	// without a material.
	UMaterialInterface* GetSurfaceTypeMaterial(const FVoxelCollider* Collider, const int32 ElementIndex)
	{
		if (!Collider || !Collider->SurfaceTypes.IsValidIndex(ElementIndex))
		{
			return nullptr;
		}
		const UVoxelSurfaceTypeAsset* Asset = Cast<UVoxelSurfaceTypeAsset>(Collider->SurfaceTypes[ElementIndex].Resolve());
		return Asset ? Asset->Material.Get() : nullptr;
	}

	FBoxSphereBounds ColliderBounds(const FVoxelCollider* Collider, const FTransform& LocalToWorld)
	{
		if (!Collider || !Collider->TriangleMesh)
		{
			// With no mesh the bounds shrink to a point at the component instead of staying
			// uninitialised.
			return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
		}
		const FBox Box = Collider->TriangleMesh->BoundingBox().TransformBy(LocalToWorld);
		FVector Center;
		FVector Extent;
		Box.GetCenterAndExtents(Center, Extent);
		// The sphere reaches the box's corners: an extent of (3, 4, 12) gives a radius of 13.
		return FBoxSphereBounds(Center, Extent, Extent.Size());
	}

	// The body setup of a component: emptied when it exists, else made complex-as-simple.
	UBodySetup* PrepareBodySetup(UObject* Outer, TObjectPtr<UBodySetup>& BodySetup)
	{
		if (BodySetup)
		{
			BodySetup->ClearPhysicsMeshes();
		}
		else
		{
			BodySetup = NewObject<UBodySetup>(Outer);
			BodySetup->bGenerateMirroredCollision = false;
			// The setup gets a triangle mesh and no simple shapes, so simple queries have to use
			// the mesh too.
			BodySetup->CollisionTraceFlag = CTF_UseComplexAsSimple;
		}
		return BodySetup.Get();
	}
}

// The old body goes first, so the settings, the transform and the meshes change while no body uses
// them. The new body is created last, from the finished setup.
void UVoxelCollisionComponent::SetCollider(const TSharedPtr<const FVoxelCollider>& NewCollider, const FBodyInstance& BodyInstanceToCopy, const bool bDoubleSided, const bool bNewGenerateOverlapEvents, const FTransform& RelativeTransform)
{
	Collider = NewCollider;

	DestroyPhysicsState();
	FVoxelUtilities::CopyBodyInstanceCollision(BodyInstance, BodyInstanceToCopy);
	SetRelativeTransform(RelativeTransform);

	UBodySetup* Setup = PrepareBodySetup(this, BodySetup);
	Setup->bDoubleSidedGeometry = bDoubleSided;
	SetGenerateOverlapEvents(bNewGenerateOverlapEvents);
	if (Collider && Collider->TriangleMesh)
	{
		Setup->TriMeshGeometries.Add(Collider->TriangleMesh);
	}
	// Tells the engine that the meshes are ready, so it does not try to cook them from source
	// data. ClearPhysicsMeshes resets the flag, hence it is set again after each refill.
	Setup->bCreatedPhysicsMeshes = true;

	BodyInstance.OwnerComponent = this;
	BodyInstance.UpdatePhysicalMaterials();
	CreatePhysicsState();
	MarkRenderStateDirty();
}

// Drops the collider but keeps the component and its body setup, so a later SetCollider can fill
// them again.
void UVoxelCollisionComponent::ClearCollider()
{
	Collider.Reset();
	if (BodySetup)
	{
		BodySetup->ClearPhysicsMeshes();
	}
	DestroyPhysicsState();
	MarkRenderStateDirty();
}

UBodySetup* UVoxelCollisionComponent::GetBodySetup()
{
	return BodySetup.Get();
}

UMaterialInterface* UVoxelCollisionComponent::GetMaterial(const int32 ElementIndex) const
{
	return GetSurfaceTypeMaterial(Collider.Get(), ElementIndex);
}

int32 UVoxelCollisionComponent::GetNumMaterials() const
{
	return Collider ? Collider->SurfaceTypes.Num() : 0;
}

FBoxSphereBounds UVoxelCollisionComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return ColliderBounds(Collider.Get(), LocalToWorld);
}

void UVoxelCollisionComponent::OnComponentDestroyed(const bool bDestroyingHierarchy)
{
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	Collider.Reset();
	if (BodySetup)
	{
		BodySetup->ClearPhysicsMeshes();
	}
}

// This is what makes SetCollider with a null collider leave the component without a body.
bool UVoxelCollisionComponent::ShouldCreatePhysicsState() const
{
	return Collider.IsValid();
}

void UVoxelStaticMeshCollisionComponent::SetBodyInstance(const FBodyInstance& NewBodyInstance)
{
	FVoxelUtilities::CopyBodyInstanceCollision(BodyInstance, NewBodyInstance);
}

void UVoxelStaticMeshCollisionComponent::SetCollider(const TSharedPtr<const FVoxelCollider>& NewCollider, const bool bDoubleSided, const bool bNewGenerateOverlapEvents)
{
	Collider = NewCollider;

	UBodySetup* Setup = PrepareBodySetup(this, BodySetup);
	Setup->bDoubleSidedGeometry = bDoubleSided;
	SetGenerateOverlapEvents(bNewGenerateOverlapEvents);

	OverrideMaterials.Reset();
	if (Collider && Collider->TriangleMesh)
	{
		Setup->TriMeshGeometries.Add(Collider->TriangleMesh);
	}
	Setup->bCreatedPhysicsMeshes = true;
	if (Collider)
	{
		// One entry per surface type, null ones included: skipping a null would shift the later
		// materials away from the indices stored in the triangles.
		for (int32 Index = 0; Index < Collider->SurfaceTypes.Num(); Index++)
		{
			OverrideMaterials.Add(GetSurfaceTypeMaterial(Collider.Get(), Index));
		}
	}

	BodyInstance.OwnerComponent = this;
	BodyInstance.UpdatePhysicalMaterials();
	DestroyPhysicsState();
	// An unregistered component has no world to hold a body. Registration creates the physics
	// state later, from the setup filled here.
	if (IsRegistered())
	{
		CreatePhysicsState();
	}
	MarkRenderStateDirty();
}

UBodySetup* UVoxelStaticMeshCollisionComponent::GetBodySetup()
{
	return BodySetup.Get();
}

FBoxSphereBounds UVoxelStaticMeshCollisionComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return ColliderBounds(Collider.Get(), LocalToWorld);
}

void UVoxelStaticMeshCollisionComponent::OnComponentDestroyed(const bool bDestroyingHierarchy)
{
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	Collider.Reset();
	if (BodySetup)
	{
		BodySetup->ClearPhysicsMeshes();
	}
}

bool UVoxelStaticMeshCollisionComponent::ShouldCreatePhysicsState() const
{
	return Collider.IsValid();
}
