#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "SkinnedMeshComponent.generated.h"

// A mesh deformed by bones. Its tick is the pose part of a skeletal mesh's frame: step the pose
// and refresh the bone transforms. Nothing is evaluated; the steps are counted for callers.
UCLASS(Abstract)
class USkinnedMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	// Returns whether the level of detail changed.
	virtual bool UpdateLODStatus();
	virtual bool ShouldTickPose() const { return true; }
	virtual void TickPose(float DeltaTime, bool bNeedsValidRootMotion);
	virtual bool ShouldUpdateBoneTransforms(bool bLODHasChanged) const { return true; }
	virtual void RefreshBoneTransforms(FActorComponentTickFunction* TickFunction = nullptr);
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Draw the reference pose instead of the animated one; the old value is what the last full
	// tick saw.
	bool bForceRefpose = false;
	bool bOldForceRefPose = false;

	bool bRecentlyRendered = false;
	bool bUseScreenRenderStateForUpdate = false;

	// Observations for tests and the headless run.
	int32 NumPoseTicks = 0;
	int32 NumBoneRefreshes = 0;
	int32 NumSkinnedTicks = 0;
	float LastPoseDeltaTime = 0.0f;
};
