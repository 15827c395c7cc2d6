#pragma once

#include "CoreMinimal.h"
#include "Interfaces/Interface_AssetUserData.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMesh.generated.h"

class UAssetUserData;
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

protected:
	TArray<TObjectPtr<UAssetUserData>>& GetMutableAssetUserDataArray() const override { return const_cast<USkeletalMesh*>(this)->AssetUserData; }

private:
	UPROPERTY()
	TArray<TObjectPtr<UAssetUserData>> AssetUserData;

	FBoxSphereBounds ImportedBounds = FBoxSphereBounds(ForceInit);
};
