#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"
#include "VoxelFunctionLibrary.generated.h"

// The base of every voxel function library: a class whose reflected const functions graphs call
// as nodes, each on whole buffers. A function is written once, as a body taking the caller
// (FVoxelFunctionCallBase), and reached two ways: its reflected function, called on a library
// object whose Query and Node stand for the caller, and its native implementation, registered
// by class and name, which graphs call with the call context.
//
//     UCLASS()
//     class UMyFunctionLibrary : public UVoxelFunctionLibrary
//     {
//         GENERATED_BODY()
//         UFUNCTION(Category = "Math")
//         FVoxelFloatBuffer Twice(const FVoxelFloatBuffer& Value) const;   // calls the body on *this
//     };
//
// Libraries hold no state beyond Query and Node (both null unless set); their functions may run
// on any voxel task.
UCLASS()
class VOXELGRAPH_API UVoxelFunctionLibrary : public UObject, public FVoxelFunctionCallBase
{
	GENERATED_BODY()
};
