#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelCurveFunctionLibrary.generated.h"

// Sampling of curves.
UCLASS()
class VOXELGRAPH_API UVoxelCurveFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
