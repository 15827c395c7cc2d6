#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMesh.generated.h"

class UPhysicsAsset;
class USkeleton;

// A skinned mesh asset as data: its skeleton and ragdoll, no geometry.
UCLASS()
class USkeletalMesh : public UObject
{
	GENERATED_BODY()

public:
	USkeleton* GetSkeleton() const { return Skeleton; }
	UPhysicsAsset* GetPhysicsAsset() const { return PhysicsAsset; }

	UPROPERTY()
	TObjectPtr<USkeleton> Skeleton;

	UPROPERTY()
	TObjectPtr<UPhysicsAsset> PhysicsAsset;
};
