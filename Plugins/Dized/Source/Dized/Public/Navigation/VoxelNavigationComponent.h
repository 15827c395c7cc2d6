#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "VoxelNavigationComponent.generated.h"

// The component that carries a voxel world's navigation mesh: the default class of the world's
// NavigationMeshComponent. Navigation is not built yet; the class exists to be named.
UCLASS()
class UVoxelNavigationComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
};
