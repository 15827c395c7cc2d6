/*
 * Ties a skeletal mesh to its physics bodies, constraints and bone transforms. The effective
 * physics asset is the override if there is one, otherwise the mesh's own, and a change to either
 * rebuilds the physics state. Bodies and Constraints are filled in the asset's order, so an index
 * found in the asset is used directly on them. Bone queries prefer the computed pose and fall back
 * on the reference pose.
 */
#include "Components/SkeletalMeshComponent.h"

#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "PhysicsEngine/PhysicsAsset.h"

USkeletalMeshComponent::USkeletalMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void USkeletalMeshComponent::ConditionallyDispatchQueuedAnimEvents()
{
	// However many events are queued, they count as one dispatch.
	if (NumQueuedAnimEvents > 0)
	{
		NumQueuedAnimEvents = 0;
		++NumAnimEventDispatches;
	}
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	++NumFullTicks;
	// The base updates pose and bones first, so cloth and queued events come after the new pose.
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (bAllowClothActors && !bDisableClothSimulation)
	{
		++NumClothTicks;
	}
	ConditionallyDispatchQueuedAnimEvents();
	bOldForceRefPose = bForceRefpose;
}

void USkeletalMeshComponent::SetSkeletalMeshAsset(USkeletalMesh* NewMesh, bool bReinitPose)
{
	// Setting the same mesh again does nothing, even with bReinitPose set.
	if (NewMesh == SkeletalMeshAsset)
	{
		return;
	}
	SkeletalMeshAsset = NewMesh;
	if (bReinitPose)
	{
		++NumPoseResets;
	}
	// Must follow the assignment, because the new bodies are built from whatever GetPhysicsAsset
	// returns now.
	RecreatePhysicsState();
}

UPhysicsAsset* USkeletalMeshComponent::GetPhysicsAsset() const
{
	if (PhysicsAssetOverride)
	{
		return PhysicsAssetOverride;
	}
	return SkeletalMeshAsset ? SkeletalMeshAsset->GetPhysicsAsset() : nullptr;
}

void USkeletalMeshComponent::SetPhysicsAsset(UPhysicsAsset* NewPhysicsAsset, bool bForceReInit)
{
	// The comparison is with the override, not with the effective asset. Passing the mesh's own
	// asset while no override is set still stores it and rebuilds; passing null later returns to
	// the mesh's asset.
	if (NewPhysicsAsset == PhysicsAssetOverride && !bForceReInit)
	{
		return;
	}
	PhysicsAssetOverride = NewPhysicsAsset;
	RecreatePhysicsState();
}

// An explicit BodyIndex takes precedence over the bone name, which is looked up only for
// INDEX_NONE. The result points into Bodies, so it must not be kept across a rebuild of the
// physics state.
FBodyInstance* USkeletalMeshComponent::GetBodyInstance(FName BoneName, bool bGetWelded, int32 BodyIndex) const
{
	const UPhysicsAsset* PhysicsAsset = GetPhysicsAsset();
	int32 Index = BodyIndex;
	if (Index == INDEX_NONE)
	{
		Index = PhysicsAsset ? PhysicsAsset->FindBodyIndex(BoneName) : INDEX_NONE;
	}
	if (!Bodies.IsValidIndex(Index))
	{
		return nullptr;
	}
	FBodyInstance* Body = const_cast<FBodyInstance*>(&Bodies[Index]);
	return bGetWelded && Body->WeldParent ? Body->WeldParent : Body;
}

FConstraintInstance* USkeletalMeshComponent::FindConstraintInstance(FName ConName)
{
	const UPhysicsAsset* PhysicsAsset = GetPhysicsAsset();
	// Constraints is empty while no physics state exists. Equal counts are required because the
	// index found in the asset is used on the component's own array.
	if (!PhysicsAsset || PhysicsAsset->ConstraintSetup.Num() != Constraints.Num())
	{
		return nullptr;
	}
	const int32 Index = PhysicsAsset->FindConstraintIndex(ConName);
	return Index == INDEX_NONE ? nullptr : &Constraints[Index];
}

void USkeletalMeshComponent::OnCreatePhysicsState()
{
	const UPhysicsAsset* PhysicsAsset = GetPhysicsAsset();
	// Starts from empty arrays so that body i belongs to entry i of BodyBoneNames, as
	// GetBodyInstance expects.
	Bodies.Reset();
	Constraints.Reset();
	for (const FName& BoneName : PhysicsAsset->BodyBoneNames)
	{
		FBodyInstance& Body = Bodies.AddDefaulted_GetRef();
		Body.BodyBoneName = BoneName;
	}
	Constraints = PhysicsAsset->ConstraintSetup;
}

void USkeletalMeshComponent::OnDestroyPhysicsState()
{
	Bodies.Empty();
	Constraints.Empty();
}

int32 USkeletalMeshComponent::GetNumBones() const
{
	return SkeletalMeshAsset ? SkeletalMeshAsset->GetRefSkeleton().GetNum() : 0;
}

int32 USkeletalMeshComponent::GetBoneIndex(const FName BoneName) const
{
	return SkeletalMeshAsset ? SkeletalMeshAsset->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FTransform USkeletalMeshComponent::GetBoneTransform(const int32 BoneIndex) const
{
	return GetBoneTransform(BoneIndex, GetComponentTransform());
}

FTransform USkeletalMeshComponent::GetBoneTransform(const int32 BoneIndex, const FTransform& ComponentToWorld) const
{
	// Without a mesh the bone count is 0, so every index stops here and the mesh pointer is not
	// used further down.
	if (BoneIndex < 0 || BoneIndex >= GetNumBones())
	{
		return ComponentToWorld;
	}
	if (ComponentSpaceTransforms.IsValidIndex(BoneIndex))
	{
		return ComponentSpaceTransforms[BoneIndex] * ComponentToWorld;
	}
	const FReferenceSkeleton& Skeleton = SkeletalMeshAsset->GetRefSkeleton();
	// Reference poses are relative to the parent, so they are chained up to the root. Translations
	// of X 5, 10 and 20 along a three-bone chain without rotation or scaling add up to X 35.
	FTransform ComponentSpace = Skeleton.GetRefBonePose()[BoneIndex];
	// Parents come before their children, which also ends a malformed chain.
	for (int32 Bone = BoneIndex, Parent = Skeleton.GetParentIndex(Bone); Parent >= 0 && Parent < Bone; Bone = Parent, Parent = Skeleton.GetParentIndex(Bone))
	{
		ComponentSpace = ComponentSpace * Skeleton.GetRefBonePose()[Parent];
	}
	return ComponentSpace * ComponentToWorld;
}

float USkeletalMeshComponent::GetMorphTarget(const FName MorphTargetName) const
{
	const float* Weight = MorphTargetCurves.Find(MorphTargetName);
	return Weight ? *Weight : 0.f;
}

bool USkeletalMeshComponent::WasRecentlyRendered(const float Tolerance) const
{
	const UWorld* World = GetWorld();
	// The limit is inclusive: last rendered at 10.0, a query at 10.2 with tolerance 0.25 is true.
	// Without a world the answer is false.
	return World && World->GetTimeSeconds() - LastRenderTime <= double(Tolerance);
}
