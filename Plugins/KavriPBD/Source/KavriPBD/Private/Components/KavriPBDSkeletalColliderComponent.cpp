/*
 * Turns the physics asset used by the owner's skeletal mesh into collider records that follow the
 * bones. BuildBodyShapes lists the asset's spheres, capsules and boxes relative to their bones,
 * then filters and pads them; ExportBodyCollider places one such shape with its bone's world
 * transform. The mesh search leaves its result in CachedMeshComponent, which registration clears.
 */
#include "Components/KavriPBDSkeletalColliderComponent.h"

#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PhysicsEngine/PhysicsAsset.h"
#include "Components/KavriPBDColliderExport.h"
#include "Subsystem/KavriPBDSubsystem.h"

void UKavriPBDSkeletalColliderComponent::OnRegister()
{
	Super::OnRegister();
	// Cleared before the subsystem learns of this component, so a mesh cached under an earlier
	// registration is not carried into this one.
	CachedMeshComponent = nullptr;
	if (UKavriPBDSubsystem* Subsystem = KavriPBD::FindSubsystem(this))
	{
		Subsystem->RegisterSkeletalCollider(this);
	}
}

void UKavriPBDSkeletalColliderComponent::OnUnregister()
{
	if (UKavriPBDSubsystem* Subsystem = KavriPBD::FindSubsystem(this))
	{
		Subsystem->UnregisterSkeletalCollider(this);
	}
	Super::OnUnregister();
}

// Without a configured name the first mesh listed by the owner wins; with one, only an exact name
// match counts. A search that finds nothing also resets the cache to null, while a missing owner
// leaves it untouched.
USkeletalMeshComponent* UKavriPBDSkeletalColliderComponent::FindSkeletalMeshComponent()
{
	const AActor* Owner = GetOwner();
	if (!Owner)
	{
		return nullptr;
	}
	TArray<USkeletalMeshComponent*> Meshes;
	Owner->GetComponents(Meshes);
	USkeletalMeshComponent* Found = nullptr;
	for (USkeletalMeshComponent* Mesh : Meshes)
	{
		if (Mesh && (SkeletalMeshComponentName.IsNone() || Mesh->GetFName() == SkeletalMeshComponentName))
		{
			Found = Mesh;
			break;
		}
	}
	CachedMeshComponent = Found;
	return Found;
}

UPhysicsAsset* UKavriPBDSkeletalColliderComponent::GetPhysicsAsset()
{
	// An override makes the mesh irrelevant, so the mesh lookup is skipped.
	return GetOwnPhysicsAsset(PhysicsAssetOverride ? nullptr : GetSkeletalMeshComponent());
}

UPhysicsAsset* UKavriPBDSkeletalColliderComponent::GetOwnPhysicsAsset(const USkeletalMeshComponent* Mesh) const
{
	if (PhysicsAssetOverride)
	{
		return PhysicsAssetOverride;
	}
	return Mesh ? Mesh->GetPhysicsAsset() : nullptr;
}

UPhysicsAsset* UKavriPBDSkeletalColliderComponent::GetPhysicsAssetWithMesh(const USkeletalMeshComponent* Mesh)
{
	return GetOwnPhysicsAsset(Mesh);
}

// Appends to OutShapes without clearing it: body by body, spheres, then capsules, then boxes.
// Bodies whose bone is not in Skeleton add nothing, so a shape's index depends on both the asset
// and the skeleton. Shapes with collision off are still listed, with the flag false, and the
// caller decides about them.
void KavriPBD::EnumeratePhysicsAssetShapes(const UPhysicsAsset* PhysicsAsset, const FReferenceSkeleton& Skeleton, TArray<FKavriPBDBodyShape>& OutShapes)
{
	if (!PhysicsAsset)
	{
		return;
	}
	for (const USkeletalBodySetup* Body : PhysicsAsset->SkeletalBodySetups)
	{
		if (!Body)
		{
			continue;
		}
		const int32 BoneIndex = Skeleton.FindBoneIndex(Body->BoneName);
		if (BoneIndex == INDEX_NONE)
		{
			continue;
		}
		const bool bBodyCollides = Body->CollisionReponse == EBodyCollisionResponse::BodyCollision_Enabled
			&& Body->DefaultInstance.GetCollisionEnabled() != ECollisionEnabled::NoCollision;
		// The returned reference points into OutShapes and holds only until the next Add, which
		// may reallocate the array.
		auto Add = [&](const uint8 Type, const FQuat& Rotation, const FVector& Centre, const bool bElementCollides) -> FKavriPBDBodyShape&
		{
			FKavriPBDBodyShape& Shape = OutShapes.AddDefaulted_GetRef();
			Shape.Type = Type;
			Shape.BoneIndex = BoneIndex;
			Shape.BoneName = Body->BoneName;
			Shape.LocalTransform = FTransform(Rotation, Centre, FVector::OneVector);
			Shape.bCollisionEnabled = bBodyCollides && bElementCollides;
			return Shape;
		};
		for (const FKSphereElem& Sphere : Body->AggGeom.SphereElems)
		{
			Add(0, FQuat::Identity, Sphere.Center, Sphere.GetCollisionEnabled()).Radius = Sphere.Radius;
		}
		for (const FKSphylElem& Capsule : Body->AggGeom.SphylElems)
		{
			FKavriPBDBodyShape& Shape = Add(1, Capsule.Rotation.Quaternion(), Capsule.Center, Capsule.GetCollisionEnabled());
			Shape.Radius = Capsule.Radius;
			// Length covers the straight part without the caps: length 40 and radius 10 give ends
			// 20 from the centre and tips at 30.
			Shape.HalfLength = Capsule.Length * 0.5f;
		}
		for (const FKBoxElem& Box : Body->AggGeom.BoxElems)
		{
			// Box elements store full side lengths, the record half of them.
			Add(2, Box.Rotation.Quaternion(), Box.Center, Box.GetCollisionEnabled()).HalfExtents = FVector(Box.X, Box.Y, Box.Z) * 0.5;
		}
	}
}

void UKavriPBDSkeletalColliderComponent::BuildBodyShapes(TArray<FKavriPBDBodyShape>& OutBodies, TArray<int32>& OutShapeIndices, int32& OutShapeCount)
{
	// Outputs are cleared first, so each early return leaves an empty result rather than the
	// previous one.
	OutBodies.Reset();
	OutShapeIndices.Reset();
	OutShapeCount = 0;
	const USkeletalMeshComponent* Mesh = GetSkeletalMeshComponent();
	if (!Mesh || !bCollisionEnabled || !Mesh->GetSkinnedAsset())
	{
		return;
	}
	TArray<FKavriPBDBodyShape> Shapes;
	KavriPBD::EnumeratePhysicsAssetShapes(GetPhysicsAsset(), Mesh->GetSkinnedAsset()->GetRefSkeleton(), Shapes);
	// Counts the shapes before filtering, and OutShapeIndices refers to that numbering: if the
	// second of 5 is excluded, the indices are 0, 2, 3, 4 and the count stays 5.
	OutShapeCount = Shapes.Num();
	for (int32 Index = 0; Index < Shapes.Num(); ++Index)
	{
		FKavriPBDBodyShape& Shape = Shapes[Index];
		if ((bSkipDisabledCollision && !Shape.bCollisionEnabled) || ExcludeBones.Contains(Shape.BoneName))
		{
			continue;
		}
		// Padding may be negative, so sizes are held at 0.1 or more: a half extent of 2 with
		// padding -3 becomes 0.1. It is added before the bone scale, which therefore multiplies it
		// as well.
		if (ShapePadding != 0.f)
		{
			if (Shape.Type == 2)
			{
				const double Padding = ShapePadding;
				Shape.HalfExtents = FVector(FMath::Max(Shape.HalfExtents.X + Padding, 0.1), FMath::Max(Shape.HalfExtents.Y + Padding, 0.1),
					FMath::Max(Shape.HalfExtents.Z + Padding, 0.1));
			}
			else
			{
				// For a capsule the radius alone grows; as the caps grow with it, the tips still
				// move out by the padding.
				Shape.Radius = FMath::Max(Shape.Radius + ShapePadding, 0.1f);
			}
		}
		OutBodies.Add(Shape);
		OutShapeIndices.Add(Index);
	}
}

void UKavriPBDSkeletalColliderComponent::ExportBodyCollider(const FKavriPBDBodyShape& Shape, const FTransform& BoneWorldTransform, const FVector& Origin,
	const int32 OwnerSlot, const float InFriction, const float Adhesion, FPBDCollider& Out)
{
	// The left transform applies first: shape to bone, then bone to world.
	const FTransform World = Shape.LocalTransform * BoneWorldTransform;
	// The centre follows the bone's scale per axis, but sizes take its largest absolute component:
	// under (1, 1, 2) a sphere of radius 5 becomes 10 in all directions.
	KavriPBD::ExportShape(Shape.Type, World.GetTranslation() - Origin, World.GetRotation(), Shape.Radius, Shape.HalfLength, Shape.HalfExtents,
		BoneWorldTransform.GetScale3D().GetAbsMax(), InFriction, Adhesion, float(OwnerSlot), Out);
}
