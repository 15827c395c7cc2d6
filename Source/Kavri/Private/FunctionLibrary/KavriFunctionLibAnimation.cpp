/*
 * Samples one bone of an animation at a given time, answering identity when the sequence, its
 * skeleton or the bone is missing.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include "Animation/AnimSequence.h"

FTransform UKavriFunctionLib::GetBoneTransformAtTime(UAnimSequence* AnimSequence, FName BoneName, float Time)
{
	const USkeleton* Skeleton = AnimSequence ? AnimSequence->GetSkeleton() : nullptr;
	if (!Skeleton || BoneName.IsNone())
	{
		return FTransform::Identity;
	}
	const int32 BoneIndex = Skeleton->GetReferenceSkeleton().FindBoneIndex(BoneName);
	if (BoneIndex == INDEX_NONE)
	{
		return FTransform::Identity;
	}
	FTransform Transform;
	// The transform is relative to the parent bone, not the component, and root motion is not
	// extracted.
	AnimSequence->GetBoneTransform(Transform, FSkeletonPoseBoneIndex(BoneIndex), FAnimExtractContext(double(Time), false), true);
	return Transform;
}

void UKavriFunctionLib::BakeAnimationToTransformArray(UAnimSequence* AnimSequence, FName BoneName, int32 NumSamples, TArray<FTransform>& OutArray)
{
	OutArray.Empty();
}
