/*
 * Keeps bone names, parents and reference poses in parallel arrays, where a bone's index is its
 * order of adding.
 */
#include "Animation/Skeleton.h"

int32 FReferenceSkeleton::AddBone(FName Name, int32 ParentIndex, const FTransform& RefPose)
{
	BoneNames.Add(Name);
	ParentIndices.Add(ParentIndex);
	return RefBonePose.Add(RefPose);
}

int32 FReferenceSkeleton::FindBoneIndex(FName BoneName) const
{
	return BoneName.IsNone() ? INDEX_NONE : BoneNames.IndexOfByKey(BoneName);
}
