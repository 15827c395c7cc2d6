#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelBasicFunctionLibrary.generated.h"

// Basic operations on graph values.
UCLASS()
class VOXELGRAPH_API UVoxelBasicFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
