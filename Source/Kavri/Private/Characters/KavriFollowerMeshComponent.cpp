/*
 * Runs a mesh without collision, overlaps or navigation influence, and takes a cheaper tick while
 * cloth is off. bEnableCloth is the source of truth: ApplyClothFlags copies it into the two engine
 * flags, which must agree before clothing actors are built.
 */
#include "Characters/KavriFollowerMeshComponent.h"

UKavriFollowerMeshComponent::UKavriFollowerMeshComponent()
{
	ApplyClothFlags();
	SetCollisionProfileName(FName(TEXT("NoCollision")), true);
	SetGenerateOverlapEvents(false);
	CanCharacterStepUpOn = ECB_No;
	SetCanEverAffectNavigation(false);
}

void UKavriFollowerMeshComponent::ApplyClothFlags()
{
	bAllowClothActors = bEnableCloth;
	bDisableClothSimulation = !bEnableCloth;
}

void UKavriFollowerMeshComponent::SetClothEnabled(bool bEnabled)
{
	if (bEnabled == bEnableCloth)
	{
		return;
	}
	bEnableCloth = bEnabled;
	ApplyClothFlags();
	if (IsRegistered())
	{
		ReleaseAllClothingResources();
		if (bAllowClothActors)
		{
			RecreateClothingActors();
		}
		// Switching cloth off still gets one full tick, so the complete path runs once with the
		// new flags.
		bNeedsFullTick = true;
	}
}

void UKavriFollowerMeshComponent::SetFollowerMesh(USkeletalMesh* NewMesh)
{
	SetSkeletalMeshAsset(NewMesh, false);
}

void UKavriFollowerMeshComponent::OnRegister()
{
	// An edited bEnableCloth must be in the flags before the engine sets up cloth.
	ApplyClothFlags();
	Super::OnRegister();
}

void UKavriFollowerMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	if (bEnableCloth || bNeedsFullTick)
	{
		bNeedsFullTick = false;
		Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
		return;
	}
	// Bypasses Super, so the reference-pose flag it would have recorded is carried over by hand.
	USkinnedMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	bOldForceRefPose = bForceRefpose;
}
