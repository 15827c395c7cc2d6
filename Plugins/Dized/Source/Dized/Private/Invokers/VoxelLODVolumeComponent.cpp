/*
 * Provides a sphere or box volume that is listed in its world's render invokers manager while it
 * is registered. CreateSceneProxy gives the renderer a proxy that draws the outline, and
 * CalcBounds derives the world bounds from the shape and the component transform.
 */
#include "Invokers/VoxelLODVolumeComponent.h"

#include "Engine/World.h"
#include "Invokers/VoxelLODVolumeSceneProxy.h"
#include "Render/VoxelRenderInvokers.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

UVoxelLODVolumeComponent::UVoxelLODVolumeComponent()
{
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UVoxelLODVolumeComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelLODVolumeComponent::OnRegister()
{
	Super::OnRegister();
	if (UWorld* World = GetWorld())
	{
		FVoxelRenderInvokersManager::Get(*World)->LODVolumes.Add(this);
	}
}

void UVoxelLODVolumeComponent::OnUnregister()
{
	if (UWorld* World = GetWorld())
	{
		FVoxelRenderInvokersManager::Get(*World)->LODVolumes.Remove(this);
	}
	Super::OnUnregister();
}

FPrimitiveSceneProxy* UVoxelLODVolumeComponent::CreateSceneProxy()
{
	return new FVoxelLODVolumeSceneProxy(*this);
}

FBoxSphereBounds UVoxelLODVolumeComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// A sphere counts as its enclosing cube, so a rotated one gets a looser box: radius 100 at 45
	// degrees of yaw gives 70.7 + 70.7 = 141.4 along X.
	const FVector HalfSize = Type == EVoxelLODInvokerType::Sphere ? FVector(SphereRadius) : BoxExtent;
	const FMatrix Matrix = LocalToWorld.ToMatrixWithScale();
	FVector Extent;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// Row vectors: row j is where local axis j goes.
		Extent[Axis] =
			FMath::Abs(Matrix.M[0][Axis]) * HalfSize.X +
			FMath::Abs(Matrix.M[1][Axis]) * HalfSize.Y +
			FMath::Abs(Matrix.M[2][Axis]) * HalfSize.Z;
	}
	const double Radius = FMath::Min(LocalToWorld.GetMaximumAxisScale() * HalfSize.GetMax(), Extent.Size());
	return FBoxSphereBounds(LocalToWorld.GetTranslation(), Extent, Radius);
}
