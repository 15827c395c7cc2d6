#pragma once

#include "CoreMinimal.h"
#include "Components/SkinnedMeshComponent.h"
#include "PhysicsEngine/BodyInstance.h"
#include "PhysicsEngine/ConstraintInstance.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMeshComponent.generated.h"

class UMorphTarget;
class UPhysicsAsset;
class USkeletalMesh;

// A morph target the animation drives on a component, with its weight.
struct FActiveMorphTarget
{
	UMorphTarget* MorphTarget = nullptr;
	float Weight = 0.f;
};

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
	USkeletalMesh* GetSkinnedAsset() const { return SkeletalMeshAsset; }

	// The mesh's bones: count, index by name (INDEX_NONE when unknown or without a mesh) and the
	// world transform of one: its entry of ComponentSpaceTransforms, or of the reference pose
	// when the pose does not reach it, then the component's transform; the component's own
	// transform for an index the mesh does not have.
	int32 GetNumBones() const;
	int32 GetBoneIndex(FName BoneName) const;
	FTransform GetBoneTransform(int32 BoneIndex) const;
	// The same with the component's transform given, for callers that read many bones.
	FTransform GetBoneTransform(int32 BoneIndex, const FTransform& LocalToWorld) const;
	// The animated pose, each bone relative to the component; set by animation (or tests).
	const TArray<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpaceTransforms; }
	// Write access to the pose. Every call counts as a change of the pose and bumps the revision,
	// so a writer asks again for each pose it writes rather than keeping the array.
	TArray<FTransform>& GetEditableComponentSpaceTransforms()
	{
		++BoneTransformRevisionNumber;
		return ComponentSpaceTransforms;
	}
	// Changes whenever the pose may have changed, so a reader that formed data from the pose can
	// tell it is still current without comparing the bones.
	uint32 GetBoneTransformRevisionNumber() const { return BoneTransformRevisionNumber; }

	// The weight the animation curves give a morph target (0 when never set).
	void SetMorphTarget(FName MorphTargetName, float Value) { MorphTargetCurves.Add(MorphTargetName, Value); }
	float GetMorphTarget(FName MorphTargetName) const;
	TMap<FName, float> MorphTargetCurves;
	// The morph targets applied this frame.
	TArray<FActiveMorphTarget> ActiveMorphTargets;

	// Whether a view drew the component within the tolerance, in world seconds.
	bool WasRecentlyRendered(float Tolerance = 0.2f) const;
	double LastRenderTime = -1000.0;
	// The level of detail the renderer will draw next.
	int32 GetPredictedLODLevel() const { return PredictedLODLevel; }
	int32 PredictedLODLevel = 0;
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
	TArray<FTransform> ComponentSpaceTransforms;
	uint32 BoneTransformRevisionNumber = 0;

	UPROPERTY()
	TObjectPtr<USkeletalMesh> SkeletalMeshAsset;

	UPROPERTY()
	TObjectPtr<UPhysicsAsset> PhysicsAssetOverride;
};
