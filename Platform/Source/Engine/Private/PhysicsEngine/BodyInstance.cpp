#include "PhysicsEngine/BodyInstance.h"

bool FBodyInstance::UpdateBodyScale(const FVector& InScale3D, bool bForceUpdate)
{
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
