#pragma once

#include "CoreMinimal.h"
#include "Animation/Skeleton.h"
#include "Interfaces/Interface_AssetUserData.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMesh.generated.h"

class UAssetUserData;
class UMorphTarget;
class UPhysicsAsset;
class USkeleton;

// A skinned mesh asset as data: its skeleton and ragdoll, no geometry.
UCLASS()
class USkeletalMesh : public UObject, public IInterface_AssetUserData
{
	GENERATED_BODY()

public:
	// The mesh's bounds in its own space.
	FBoxSphereBounds GetBounds() const { return ImportedBounds; }
	void SetImportedBounds(const FBoxSphereBounds& InBounds) { ImportedBounds = InBounds; }

	USkeleton* GetSkeleton() const { return Skeleton; }
	UPhysicsAsset* GetPhysicsAsset() const { return PhysicsAsset; }

	UPROPERTY()
	TObjectPtr<USkeleton> Skeleton;

	UPROPERTY()
	TObjectPtr<UPhysicsAsset> PhysicsAsset;

	// The mesh's own bones (its skeleton's may hold more).
	const FReferenceSkeleton& GetRefSkeleton() const { return RefSkeleton; }
	FReferenceSkeleton& GetMutableRefSkeleton() { return RefSkeleton; }
	// Per bone, the inverse of its reference pose in component space; empty until calculated.
	const TArray<FMatrix44f>& GetRefBasesInvMatrix() const { return RefBasesInvMatrix; }
	void CalculateInvRefMatrices();
	// Bumped by every CalculateInvRefMatrices, so a reader of the inverse matrices can tell they are the same.
	uint32 GetRefBasesInvMatrixRevision() const { return RefBasesInvMatrixRevision; }

	// Null for an unknown name.
	UMorphTarget* FindMorphTarget(FName MorphTargetName) const;
	UPROPERTY()
	TArray<TObjectPtr<UMorphTarget>> MorphTargets;

	// Vertices of each level of detail of the render data; empty: the mesh has no render data.
	TArray<int32> LODVertexCounts;

protected:
	TArray<TObjectPtr<UAssetUserData>>& GetMutableAssetUserDataArray() const override { return const_cast<USkeletalMesh*>(this)->AssetUserData; }

private:
	UPROPERTY()
	TArray<TObjectPtr<UAssetUserData>> AssetUserData;

	FBoxSphereBounds ImportedBounds = FBoxSphereBounds(ForceInit);
	FReferenceSkeleton RefSkeleton;
	TArray<FMatrix44f> RefBasesInvMatrix;
	uint32 RefBasesInvMatrixRevision = 0;
};
