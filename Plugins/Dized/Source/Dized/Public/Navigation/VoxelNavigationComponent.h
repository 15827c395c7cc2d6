#pragma once

#include "CoreMinimal.h"
#include "AI/NavRelevantInterface.h"
#include "Components/SceneComponent.h"
#include "UObject/Interface.h"
#include "VoxelNavigationComponent.generated.h"

struct FVoxelNavigationMesh;

// Implemented by every component class that can carry a navigation chunk: the navigation
// subsystem writes NavigationMesh through it and calls UpdateNavigation after each change.
UINTERFACE()
class UVoxelNavigationMeshInterface : public UInterface
{
	GENERATED_BODY()
};

class IVoxelNavigationMeshInterface
{
	GENERATED_BODY()

public:
	TSharedPtr<const FVoxelNavigationMesh> NavigationMesh;

	// Game thread: tells the engine's navigation system that the component's data changed.
	virtual void UpdateNavigation() = 0;
};

// The default navigation chunk component: exports its mesh as custom navigable geometry, placed
// by its relative transform (translation the chunk origin, uniform scale the navigation voxel
// size), and is navigation-relevant exactly while it holds a mesh.
//
//     Component->NavigationMesh = Mesh;
//     Component->UpdateNavigation();    // the navigation system re-gathers the geometry
//
// Game thread only; the mesh is immutable and may be read by the navigation export anywhere.
UCLASS()
class UVoxelNavigationComponent : public UPrimitiveComponent, public IVoxelNavigationMeshInterface, public INavRelevantInterface
{
	GENERATED_BODY()

public:
	UVoxelNavigationComponent();

	//~ INavRelevantInterface
	bool IsNavigationRelevant() const override;
	bool DoCustomNavigableGeometryExport(FNavigableGeometryExport& GeomExport) const override;

	//~ USceneComponent
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	//~ IVoxelNavigationMeshInterface
	void UpdateNavigation() override;

protected:
	// Unregistering releases render and physics state: the mesh goes with them.
	void OnUnregister() override;
};
