/*
 * Runs the per-tick sequence of LOD, pose and bones, with base steps that mostly count calls.
 */
#include "Components/SkinnedMeshComponent.h"

bool USkinnedMeshComponent::UpdateLODStatus()
{
	return false;
}

void USkinnedMeshComponent::TickPose(float DeltaTime, bool bNeedsValidRootMotion)
{
	++NumPoseTicks;
	LastPoseDeltaTime = DeltaTime;
}

void USkinnedMeshComponent::RefreshBoneTransforms(FActorComponentTickFunction* TickFunction)
{
	++NumBoneRefreshes;
}

void USkinnedMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	++NumSkinnedTicks;
	// Comes first because the result helps decide whether the bones are refreshed; the pose is
	// ticked before them.
	const bool bLODHasChanged = UpdateLODStatus();
	if (ShouldTickPose())
	{
		TickPose(DeltaTime, false);
	}
	if (ShouldUpdateBoneTransforms(bLODHasChanged))
	{
		RefreshBoneTransforms(ThisTickFunction);
	}
}
