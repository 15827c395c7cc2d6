#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "VoxelMeshComponent.generated.h"

// The generated render components of a voxel world: a chunk mesh, and a chunk drawn as a Nanite
// mesh. The render side that fills them is not built; the classes exist for the runtime's pools.
UCLASS()
class UVoxelMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
};

UCLASS()
class UVoxelNaniteComponent : public UStaticMeshComponent
{
	GENERATED_BODY()
};
