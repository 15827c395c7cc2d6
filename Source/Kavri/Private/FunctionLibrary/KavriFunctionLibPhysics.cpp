/*
 * Adjusts the constraints and bodies of a skeletal mesh while it runs. Targets are looked up by
 * name on every call, and a missing mesh, constraint or body makes the call do nothing.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include "Components/SkeletalMeshComponent.h"

namespace
{
	FBodyInstance* FindBody(USkeletalMeshComponent* Mesh, FName BoneName)
	{
		return Mesh ? Mesh->GetBodyInstance(BoneName, true) : nullptr;
	}

	void SetFirstShapeCollision(FBodyInstance* Body, ECollisionEnabled::Type NewCollision)
	{
		// Only shape 0 is compared and changed, so further shapes of a body keep their collision;
		// an equal value skips the physics update.
		if (Body && Body->GetShapeCollisionEnabled(0) != NewCollision)
		{
			Body->SetShapeCollisionEnabled(0, NewCollision);
		}
	}
}

void UKavriFunctionLib::SetConstraintDamping(USkeletalMeshComponent* targetMesh, FName constraintName, float linearStrength, float linearDamping, float linearMaxLimit, float angularStrength, float angularDamping, float angularMaxLimit)
{
	FConstraintInstance* Constraint = targetMesh ? targetMesh->FindConstraintInstance(constraintName) : nullptr;
	if (Constraint)
	{
		// Strength acts as the position spring, damping as the velocity strength, and the limit
		// caps the drive force.
		Constraint->SetLinearDriveParams(linearStrength, linearDamping, linearMaxLimit);
		Constraint->SetAngularDriveParams(angularStrength, angularDamping, angularMaxLimit);
	}
}

void UKavriFunctionLib::SetConstraintPos(USkeletalMeshComponent* targetMesh, FName constraintName, FVector newPos)
{
	FConstraintInstance* Constraint = targetMesh ? targetMesh->FindConstraintInstance(constraintName) : nullptr;
	if (Constraint)
	{
		// Frame2 belongs to the constraint's second body, so newPos is read in that body's space;
		// the first frame stays put.
		Constraint->SetRefPosition(EConstraintFrame::Frame2, newPos);
	}
}

void UKavriFunctionLib::SetPhysicsBodyScale(USkeletalMeshComponent* targetMesh, FName boneName, FVector newScale)
{
	if (FBodyInstance* Body = FindBody(targetMesh, boneName))
	{
		// The true forces the update even when the scale equals the current one.
		Body->UpdateBodyScale(newScale, true);
	}
}

void UKavriFunctionLib::SetSkelBodyDamping(USkeletalMeshComponent* targetMesh, FName boneName, float linearDamping, float angularDamping)
{
	if (FBodyInstance* Body = FindBody(targetMesh, boneName))
	{
		Body->LinearDamping = linearDamping;
		Body->AngularDamping = angularDamping;
		// Writing the two fields does not reach the simulated body by itself; this call passes
		// them on.
		Body->UpdateDampingProperties();
		Body->UpdateMassProperties();
	}
}

void UKavriFunctionLib::SetSkelBodyEnabled(USkeletalMeshComponent* targetMesh, FName boneName, TEnumAsByte<ECollisionEnabled::Type> newCollision)
{
	SetFirstShapeCollision(FindBody(targetMesh, boneName), newCollision);
}

void UKavriFunctionLib::SetSkelBodyEnabledArray(USkeletalMeshComponent* targetMesh, const TArray<FName>& boneNames, TEnumAsByte<ECollisionEnabled::Type> newCollision)
{
	for (const FName& BoneName : boneNames)
	{
		SetFirstShapeCollision(FindBody(targetMesh, BoneName), newCollision);
	}
}

void UKavriFunctionLib::RecreatePhysState(USkeletalMeshComponent* targetMesh)
{
	if (targetMesh)
	{
		// The old state must go first, because creation is skipped while one exists. An
		// unregistered component is left without state until it registers.
		targetMesh->DestroyPhysicsState();
		if (targetMesh->IsRegistered())
		{
			targetMesh->CreatePhysicsState();
		}
	}
}
