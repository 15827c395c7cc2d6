#include "Components/SkeletalMeshComponent.h"

#include "Engine/SkeletalMesh.h"
#include "PhysicsEngine/PhysicsAsset.h"

USkeletalMeshComponent::USkeletalMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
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
	if (NewMesh == SkeletalMeshAsset)
	{
		return;
	}
	SkeletalMeshAsset = NewMesh;
	if (bReinitPose)
	{
		++NumPoseResets;
	}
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
	if (NewPhysicsAsset == PhysicsAssetOverride && !bForceReInit)
	{
		return;
	}
	PhysicsAssetOverride = NewPhysicsAsset;
	RecreatePhysicsState();
}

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
