/*
 * Feeds a prebuilt navigation mesh to the navigation system as custom geometry. NavigationMesh is
 * the one state behind relevancy, export and bounds, so UpdateNavigation has to be called after it
 * changes; unregistering drops it.
 */
#include "Navigation/VoxelNavigationComponent.h"

#include "AI/NavigationSystemBase.h"
#include "Engine/World.h"
#include "Navigation/VoxelNavigationMesher.h"

UVoxelNavigationComponent::UVoxelNavigationComponent()
{
	bCanEverAffectNavigation = true;
	bHasCustomNavigableGeometry = EHasCustomNavigableGeometry::EvenIfNotCollidable;
}

bool UVoxelNavigationComponent::IsNavigationRelevant() const
{
	return NavigationMesh.IsValid();
}

bool UVoxelNavigationComponent::DoCustomNavigableGeometryExport(FNavigableGeometryExport& GeomExport) const
{
	if (!NavigationMesh)
	{
		return false;
	}
	// The mesh stores single-precision positions local to the component, while the export takes
	// FVector, so they are widened here and the component transform is passed alongside.
	const TArray<FVector3f>& Vertices = NavigationMesh->Vertices;
	TArray<FVector> Positions;
	Positions.Reserve(Vertices.Num());
	for (const FVector3f& Vertex : Vertices)
	{
		Positions.Add(FVector(Vertex));
	}
	GeomExport.ExportCustomMesh(Positions.GetData(), Positions.Num(), NavigationMesh->Indices.GetData(), NavigationMesh->Indices.Num(), GetComponentTransform());
	// The exported mesh is the whole of the component's navigable geometry.
	return false;
}

FBoxSphereBounds UVoxelNavigationComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FVoxelBox LocalBounds = NavigationMesh ? NavigationMesh->Bounds : FVoxelBox();
	const FVoxelBox WorldBounds = LocalBounds.TransformBy(LocalToWorld);
	// Half the box size, whose length is the radius of the sphere around the box: a 2 x 4 x 4 box
	// gives extent (1, 2, 2) and radius 3.
	const FVector Extent = (WorldBounds.Max - WorldBounds.Min) * 0.5;
	return FBoxSphereBounds((WorldBounds.Min + WorldBounds.Max) * 0.5, Extent, Extent.Size());
}

void UVoxelNavigationComponent::UpdateNavigation()
{
	// Bounds follow the mesh, so the navigation system dirties the right tiles.
	UpdateBounds();
	if (!IsRegistered())
	{
		return;
	}
	UNavigationSystemV1* System = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld());
	if (!System || !System->IsEnabled())
	{
		return;
	}
	// Relevancy is set before the octree update, so a component that has just lost its mesh is
	// updated as irrelevant.
	SetNavigationRelevancy(NavigationMesh.IsValid());
	System->UpdateComponentInNavOctree(*this);
}

void UVoxelNavigationComponent::OnUnregister()
{
	// The base class unregisters while the mesh is still present; the reference is released
	// afterwards.
	Super::OnUnregister();
	NavigationMesh.Reset();
}
