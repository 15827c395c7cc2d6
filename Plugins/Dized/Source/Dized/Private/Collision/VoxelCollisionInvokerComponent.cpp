/*
 * Lists a component with its world's invoker manager while it is registered, which is how
 * collision gets generated around it. The component itself takes no part in collision.
 */
#include "Collision/VoxelCollisionInvokerComponent.h"

#include "Collision/VoxelCollisionInvokers.h"
#include "Engine/World.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

UVoxelCollisionInvokerComponent::UVoxelCollisionInvokerComponent()
{
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UVoxelCollisionInvokerComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelCollisionInvokerComponent::OnRegister()
{
	Super::OnRegister();
	if (UWorld* World = GetWorld())
	{
		FVoxelCollisionInvokerManager::Get(*World)->Invokers.Add(this);
	}
}

void UVoxelCollisionInvokerComponent::OnUnregister()
{
	// Leaves the list before the base class unregisters, mirroring OnRegister, so the manager does
	// not list a component that is half torn down.
	if (UWorld* World = GetWorld())
	{
		FVoxelCollisionInvokerManager::Get(*World)->Invokers.Remove(this);
	}
	Super::OnUnregister();
}

FBoxSphereBounds UVoxelCollisionInvokerComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FMatrix Matrix = LocalToWorld.ToMatrixWithScale();
	// The extent is the axis-aligned box around the rotated, scaled cube of half size Radius.
	// Radius 100 turned 45 degrees about Z gives about (141, 141, 100), while the sphere radius
	// stays at 100, the smaller of the two candidates.
	const FVector Extent(
		Radius * (FMath::Abs(Matrix.M[0][0]) + FMath::Abs(Matrix.M[1][0]) + FMath::Abs(Matrix.M[2][0])),
		Radius * (FMath::Abs(Matrix.M[0][1]) + FMath::Abs(Matrix.M[1][1]) + FMath::Abs(Matrix.M[2][1])),
		Radius * (FMath::Abs(Matrix.M[0][2]) + FMath::Abs(Matrix.M[1][2]) + FMath::Abs(Matrix.M[2][2])));
	const double ScaledRadius = Radius * LocalToWorld.GetMaximumAxisScale();
	return FBoxSphereBounds(LocalToWorld.GetLocation(), Extent, FMath::Min(ScaledRadius, Extent.Size()));
}
