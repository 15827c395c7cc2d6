#include "Components/SkeletalMeshComponent.h"

USkeletalMeshComponent::USkeletalMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

bool USkeletalMeshComponent::UpdateLODStatus()
{
	return false;
}

void USkeletalMeshComponent::TickPose(float DeltaTime, bool bNeedsValidRootMotion)
{
	++NumPoseTicks;
	LastPoseDeltaTime = DeltaTime;
}

void USkeletalMeshComponent::RefreshBoneTransforms(FActorComponentTickFunction* TickFunction)
{
	++NumBoneRefreshes;
}

void USkeletalMeshComponent::ConditionallyDispatchQueuedAnimEvents()
{
	if (NumQueuedAnimEvents > 0)
	{
		NumQueuedAnimEvents = 0;
		++NumAnimEventDispatches;
	}
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	++NumFullTicks;
	TickPose(DeltaTime, false);
	RefreshBoneTransforms(ThisTickFunction);
	ConditionallyDispatchQueuedAnimEvents();
}
