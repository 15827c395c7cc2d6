#pragma once

#include "CoreMinimal.h"
#include "Components/SkinnedMeshComponent.h"
#include "PhysicsEngine/BodyInstance.h"
#include "PhysicsEngine/ConstraintInstance.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMeshComponent.generated.h"

class UPhysicsAsset;
class USkeletalMesh;

namespace ERootMotionMode
{
	enum Type
	{
		NoRootMotionExtraction,
		IgnoreRootMotion,
		RootMotionFromEverything,
		RootMotionFromMontagesOnly,
	};
}

// The part of an animation instance the character reads: its root-motion mode.
UCLASS()
class UAnimInstance : public UObject
{
	GENERATED_BODY()

public:
	TEnumAsByte<ERootMotionMode::Type> RootMotionMode = ERootMotionMode::RootMotionFromMontagesOnly;
};

// A skinned mesh with animation, cloth and a ragdoll, all as data. Its full tick is the skinned
// tick plus cloth and the dispatch of queued animation events; every step is counted. Bodies and
// constraints are made from the physics asset when the physics state is created (at
// registration), one per body setup and constraint template, in the asset's order.
UCLASS()
class USkeletalMeshComponent : public USkinnedMeshComponent
{
	GENERATED_BODY()

public:
	USkeletalMeshComponent();

	UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }

	bool HasQueuedAnimEvents() const { return NumQueuedAnimEvents > 0; }
	void ConditionallyDispatchQueuedAnimEvents();
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMeshAsset; }
	// The pose is reset to the new mesh's reference pose when asked.
	void SetSkeletalMeshAsset(USkeletalMesh* NewMesh, bool bReinitPose = true);

	// The override when set, else the mesh's.
	UPhysicsAsset* GetPhysicsAsset() const;
	void SetPhysicsAsset(UPhysicsAsset* NewPhysicsAsset, bool bForceReInit = false);
	// The body of a bone (its weld parent when asked and welded); null without one.
	FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true, int32 BodyIndex = INDEX_NONE) const;
	// Null unless the physics asset still has exactly this component's constraints.
	FConstraintInstance* FindConstraintInstance(FName ConName);

	TArray<FBodyInstance> Bodies;
	TArray<FConstraintInstance> Constraints;

	// Cloth: whether cloth actors may exist, and whether they are simulated.
	bool bAllowClothActors = true;
	bool bDisableClothSimulation = false;
	void ReleaseAllClothingResources() { ++NumClothReleases; }
	void RecreateClothingActors() { ++NumClothRecreates; }

	UPROPERTY()
	TObjectPtr<UAnimInstance> AnimScriptInstance;

	// Observations for tests and the headless run.
	int32 NumFullTicks = 0;
	int32 NumClothTicks = 0;
	int32 NumClothReleases = 0;
	int32 NumClothRecreates = 0;
	int32 NumPoseResets = 0;
	int32 NumQueuedAnimEvents = 0;
	int32 NumAnimEventDispatches = 0;

protected:
	bool ShouldCreatePhysicsState() const override { return GetPhysicsAsset() != nullptr; }
	void OnCreatePhysicsState() override;
	void OnDestroyPhysicsState() override;

private:
	UPROPERTY()
	TObjectPtr<USkeletalMesh> SkeletalMeshAsset;

	UPROPERTY()
	TObjectPtr<UPhysicsAsset> PhysicsAssetOverride;
};
