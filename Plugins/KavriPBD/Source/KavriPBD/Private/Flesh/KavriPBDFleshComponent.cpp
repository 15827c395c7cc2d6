/*
 * Resolves the physics asset for a flesh component and reads morph target weights from its
 * skeletal mesh. An override on the flesh asset comes first; without one the choice is left to
 * GetOwnPhysicsAsset. The material morph weight is 0 when no morph is named or no mesh is found.
 */
#include "Flesh/KavriPBDFleshComponent.h"

#include "Animation/MorphTarget.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "PhysicsEngine/PhysicsAsset.h"

void UKavriPBDFleshComponent::BeginPlay()
{
	Super::BeginPlay();
	bResetPending = true;
}

UPhysicsAsset* UKavriPBDFleshComponent::GetPhysicsAsset()
{
	// With either override set the mesh plays no part in the choice, so it is not looked up.
	const bool bAssetOverride = FleshAsset && !FleshAsset->PhysicsAssetOverride.IsNull();
	return GetPhysicsAssetWithMesh(bAssetOverride || PhysicsAssetOverride ? nullptr : GetSkeletalMeshComponent());
}

UPhysicsAsset* UKavriPBDFleshComponent::GetPhysicsAssetWithMesh(const USkeletalMeshComponent* Mesh)
{
	if (FleshAsset && !FleshAsset->PhysicsAssetOverride.IsNull())
	{
		UObject* Loaded = FleshAsset->PhysicsAssetOverride.Get();
		if (!Loaded)
		{
			Loaded = FleshAsset->PhysicsAssetOverride.LoadSynchronous();
		}
		return Cast<UPhysicsAsset>(Loaded);
	}
	return GetOwnPhysicsAsset(Mesh);
}

float UKavriPBDFleshComponent::GetMaterialMorphWeight()
{
	if (MaterialScaleMorph.IsNone())
	{
		return 0.f;
	}
	const USkeletalMeshComponent* Mesh = GetSkeletalMeshComponent();
	return Mesh ? FMath::Clamp(KavriPBD::GetMorphWeight(Mesh, MaterialScaleMorph), 0.f, 1.f) : 0.f;
}

float KavriPBD::GetMorphWeight(const USkeletalMeshComponent* MeshComponent, const FName MorphName)
{
	if (!MeshComponent)
	{
		return 0.f;
	}
	const USkeletalMesh* Mesh = MeshComponent->GetSkinnedAsset();
	const UMorphTarget* MorphTarget = Mesh ? Mesh->FindMorphTarget(MorphName) : nullptr;
	// A filled list that lacks this morph means weight 0. The weight set by name counts when the
	// list is empty or the mesh has no such morph.
	if (MorphTarget && !MeshComponent->ActiveMorphTargets.IsEmpty())
	{
		for (const FActiveMorphTarget& Active : MeshComponent->ActiveMorphTargets)
		{
			if (Active.MorphTarget == MorphTarget)
			{
				return Active.Weight;
			}
		}
		return 0.f;
	}
	return MeshComponent->GetMorphTarget(MorphName);
}
