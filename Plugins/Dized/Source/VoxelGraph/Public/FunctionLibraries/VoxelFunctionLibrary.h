#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VoxelFunctionLibrary.generated.h"

// The base of every voxel function library: a class whose reflected static functions graphs
// call as nodes, each on whole buffers.
//
//     UCLASS()
//     class UMyFunctionLibrary : public UVoxelFunctionLibrary
//     {
//         GENERATED_BODY()
//         UFUNCTION(Category = "Math")
//         static FVoxelFloatBuffer Twice(const FVoxelFloatBuffer& Value);
//     };
//
// Libraries hold no state of their own; their functions may run on any voxel task.
UCLASS()
class VOXELGRAPH_API UVoxelFunctionLibrary : public UObject
{
	GENERATED_BODY()
};
