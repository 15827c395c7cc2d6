#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelRandomNodesFunctionLibrary.generated.h"

// Random values.
UCLASS()
class VOXELGRAPH_API UVoxelRandomNodesFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
