/*
 * Derives the inverse reference pose matrices of a skeletal mesh and looks up its morph targets by
 * name.
 */
#include "Engine/SkeletalMesh.h"

#include "Animation/MorphTarget.h"

void USkeletalMesh::CalculateInvRefMatrices()
{
	const TArray<FTransform>& Pose = RefSkeleton.GetRefBonePose();
	TArray<FTransform> ComponentSpace;
	ComponentSpace.SetNum(Pose.Num());
	RefBasesInvMatrix.Reset(Pose.Num());
	++RefBasesInvMatrixRevision;
	for (int32 Bone = 0; Bone < Pose.Num(); ++Bone)
	{
		// Parents come before their children.
		const int32 Parent = RefSkeleton.GetParentIndex(Bone);
		// A bone without an earlier parent counts as a root. Without rotation or scale, a bone at
		// X 10 under a root at X 5 ends at 15, and its inverse moves by -15.
		ComponentSpace[Bone] = Parent >= 0 && Parent < Bone ? Pose[Bone] * ComponentSpace[Parent] : Pose[Bone];
		RefBasesInvMatrix.Add(FMatrix44f(ComponentSpace[Bone].ToMatrixWithScale().Inverse()));
	}
}

UMorphTarget* USkeletalMesh::FindMorphTarget(const FName MorphTargetName) const
{
	for (UMorphTarget* MorphTarget : MorphTargets)
	{
		if (MorphTarget && MorphTarget->GetFName() == MorphTargetName)
		{
			return MorphTarget;
		}
	}
	return nullptr;
}
