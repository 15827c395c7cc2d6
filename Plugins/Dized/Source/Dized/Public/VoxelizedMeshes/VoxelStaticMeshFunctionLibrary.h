#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Math/VoxelBox.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"
#include "VoxelStaticMeshFunctionLibrary.generated.h"

// What graphs ask of a voxelized mesh besides sampling it:
//
//     const FVoxelBox Bounds = Library->GetVoxelStaticMeshBounds(Mesh, 2.f); // world units, at scale 2
//
// The bounds are the voxelized region grown by one voxel, ordered whatever the sign of Scale. A
// reference without voxelized data reports "{0}: Mesh is null" for the calling node and gives the
// zero box. Stateless: any thread.
UCLASS()
class UVoxelStaticMeshFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FVoxelBox GetVoxelStaticMeshBounds(const FVoxelStaticMeshRef& Mesh, float Scale) const;
};
