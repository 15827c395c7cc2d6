#pragma once

#include "CoreMinimal.h"
#include "PhysicsEngine/BodySetup.h"
#include "PhysicsEngine/ConstraintInstance.h"
#include "UObject/Object.h"
#include "PhysicsAsset.generated.h"

// The bodies and joints of a skeletal mesh's ragdoll, as data. A component makes one body per
// entry of BodyBoneNames and one constraint per entry of ConstraintSetup when its physics state
// is created, in the same order.
UCLASS()
class UPhysicsAsset : public UObject
{
	GENERATED_BODY()

public:
	// INDEX_NONE when absent.
	int32 FindBodyIndex(FName BoneName) const;
	int32 FindConstraintIndex(FName ConstraintName) const;

	// The bone of each body setup.
	TArray<FName> BodyBoneNames;
	// The bodies' collision shapes, in the asset's order; data only, nothing simulates them.
	UPROPERTY()
	TArray<TObjectPtr<USkeletalBodySetup>> SkeletalBodySetups;
	// The default instance of each constraint template; JointName names it.
	TArray<FConstraintInstance> ConstraintSetup;
};
