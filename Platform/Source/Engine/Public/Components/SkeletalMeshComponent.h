#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMeshComponent.generated.h"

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

// A skinned mesh without skinning: the animation steps are counted so callers can see which of
// them ran, and no pose is evaluated.
UCLASS()
class USkeletalMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	USkeletalMeshComponent();

	UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }

	// Returns whether the level of detail changed.
	bool UpdateLODStatus();
	bool ShouldTickPose() const { return true; }
	void TickPose(float DeltaTime, bool bNeedsValidRootMotion);
	bool ShouldUpdateBoneTransforms(bool bLODHasChanged) const { return true; }
	void RefreshBoneTransforms(FActorComponentTickFunction* TickFunction = nullptr);
	bool HasQueuedAnimEvents() const { return NumQueuedAnimEvents > 0; }
	void ConditionallyDispatchQueuedAnimEvents();
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	UPROPERTY()
	TObjectPtr<UAnimInstance> AnimScriptInstance;

	bool bRecentlyRendered = false;
	bool bUseScreenRenderStateForUpdate = false;

	// Observations for tests and the headless run.
	int32 NumPoseTicks = 0;
	int32 NumBoneRefreshes = 0;
	int32 NumFullTicks = 0;
	int32 NumQueuedAnimEvents = 0;
	int32 NumAnimEventDispatches = 0;
	float LastPoseDeltaTime = 0.0f;
};
