#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Math/VoxelBox.h"
#include "VoxelPCGFunctionLibrary.generated.h"

// What a voxel graph run by a procedural node may ask of it: the bounds the node passed in.
//
//     const FVoxelBox Bounds = Library->GetPCGBounds();
//
// Without bounds in the query ("{0}: No bounds passed in input") or with bounds that are not
// finite, inverted or all zero ("{0}: No or invalid bounds passed in input") it reports an error
// and returns the zero box. Stateless; any graph-evaluation thread.
UCLASS()
class VOXELPCG_API UVoxelPCGFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(Category = "PCG")
	FVoxelBox GetPCGBounds() const;
};
