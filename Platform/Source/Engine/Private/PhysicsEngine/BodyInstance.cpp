/*
 * Holds a body's collision settings, scale and surface materials, and counts the changes made to
 * them. The collision setters write a field and raise NumFilterUpdates, except where the value is
 * unchanged, the shape index is invalid or the caller declines the filter update. LoadProfileData
 * goes through those same setters, so applying a known profile counts as a filter update too.
 * UpdatePhysicalMaterials fills a per-slot list that GetPhysicalMaterial reads later, after first
 * looking at the override.
 */
#include "PhysicsEngine/BodyInstance.h"

#include "Components/SceneComponent.h"
#include "Materials/MaterialInterface.h"
#include "PhysicalMaterials/PhysicalMaterial.h"

DEFINE_LOG_CATEGORY_STATIC(LogBodyInstance, Log, All);

bool FBodyInstance::UpdateBodyScale(const FVector& InScale3D, bool bForceUpdate)
{
	// The comparison is exact, so even a tiny change in scale is stored and counted; bForceUpdate
	// counts an equal scale as well.
	if (!bForceUpdate && InScale3D == Scale3D)
	{
		return false;
	}
	Scale3D = InScale3D;
	++NumScaleUpdates;
	return true;
}

ECollisionEnabled::Type FBodyInstance::GetShapeCollisionEnabled(int32 ShapeIndex) const
{
	return ShapeCollision.IsValidIndex(ShapeIndex) ? ShapeCollision[ShapeIndex].GetValue() : ECollisionEnabled::NoCollision;
}

void FBodyInstance::SetShapeCollisionEnabled(int32 ShapeIndex, ECollisionEnabled::Type NewType, bool bUpdateMassProperties)
{
	if (!ShapeCollision.IsValidIndex(ShapeIndex))
	{
		return;
	}
	ShapeCollision[ShapeIndex] = NewType;
	++NumFilterUpdates;
	if (bUpdateMassProperties)
	{
		UpdateMassProperties();
	}
}

void FBodyInstance::SetCollisionEnabled(ECollisionEnabled::Type NewType, bool bUpdatePhysicsFilterData)
{
	if (CollisionEnabled == NewType)
	{
		return;
	}
	CollisionEnabled = NewType;
	if (bUpdatePhysicsFilterData)
	{
		++NumFilterUpdates;
	}
}

void FBodyInstance::SetResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
	ResponseToChannels = NewResponses;
	++NumFilterUpdates;
}

void FBodyInstance::LoadProfileData(bool bVerifyProfile)
{
	FCollisionResponseContainer Responses;
	if (CollisionProfileName == FName(TEXT("BlockAll")))
	{
		Responses.SetAllChannels(ECR_Block);
		SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	}
	else if (CollisionProfileName == FName(TEXT("NoCollision")))
	{
		Responses.SetAllChannels(ECR_Ignore);
		SetCollisionEnabled(ECollisionEnabled::NoCollision);
	}
	else
	{
		if (bVerifyProfile)
		{
			UE_LOG(LogBodyInstance, Warning, TEXT("Unknown collision profile %s"), *CollisionProfileName.ToString());
		}
		// Leaves before any field is written, so an unknown profile keeps the current responses,
		// object type and collision setting.
		return;
	}
	ObjectType = ECC_WorldStatic;
	SetResponseToChannels(Responses);
}

void FBodyInstance::UpdatePhysicalMaterials()
{
	// The list is a snapshot: a later change to the override or to the owner's materials reaches
	// it only when this runs again. Without an owner it stays empty.
	PhysicalMaterials.Reset();
	const UPrimitiveComponent* Owner = OwnerComponent.Get();
	if (!Owner)
	{
		return;
	}
	const int32 NumMaterials = Owner->GetNumMaterials();
	for (int32 Index = 0; Index < NumMaterials; Index++)
	{
		if (PhysMaterialOverride)
		{
			PhysicalMaterials.Add(PhysMaterialOverride.Get());
			continue;
		}
		const UMaterialInterface* Material = Owner->GetMaterial(Index);
		PhysicalMaterials.Add(Material ? Material->GetPhysicalMaterial() : UPhysicalMaterial::GetDefaultPhysicalMaterial());
	}
}

UPhysicalMaterial* FBodyInstance::GetPhysicalMaterial(const int32 MaterialIndex) const
{
	if (PhysMaterialOverride)
	{
		return PhysMaterialOverride.Get();
	}
	// A bad index, or a listed material that no longer resolves, falls through to the default.
	if (PhysicalMaterials.IsValidIndex(MaterialIndex))
	{
		if (UPhysicalMaterial* Material = PhysicalMaterials[MaterialIndex].Get())
		{
			return Material;
		}
	}
	return UPhysicalMaterial::GetDefaultPhysicalMaterial();
}
