#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Skeleton.generated.h"

// The bones of a skeleton by name, with their parent and reference (bind) pose relative to it.
struct FReferenceSkeleton
{
	// Appends a bone; ParentIndex is INDEX_NONE for a root. Returns its index.
	int32 AddBone(FName Name, int32 ParentIndex, const FTransform& RefPose);
	// INDEX_NONE for none or an unknown name.
	int32 FindBoneIndex(FName BoneName) const;
	int32 GetNum() const { return BoneNames.Num(); }
	FName GetBoneName(int32 BoneIndex) const { return BoneNames[BoneIndex]; }
	int32 GetParentIndex(int32 BoneIndex) const { return ParentIndices[BoneIndex]; }
	const TArray<FTransform>& GetRefBonePose() const { return RefBonePose; }

private:
	TArray<FName> BoneNames;
	TArray<int32> ParentIndices;
	TArray<FTransform> RefBonePose;
};

// An index into a skeleton's bones (as opposed to a mesh's).
struct FSkeletonPoseBoneIndex
{
	explicit FSkeletonPoseBoneIndex(int32 InIndex) : Index(InIndex) {}
	int32 GetInt() const { return Index; }
	bool IsValid() const { return Index != INDEX_NONE; }

private:
	int32 Index = INDEX_NONE;
};

UCLASS()
class USkeleton : public UObject
{
	GENERATED_BODY()

public:
	const FReferenceSkeleton& GetReferenceSkeleton() const { return ReferenceSkeleton; }
	FReferenceSkeleton& GetMutableReferenceSkeleton() { return ReferenceSkeleton; }

private:
	FReferenceSkeleton ReferenceSkeleton;
};
