#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelPositionFunctionLibrary.generated.h"

// Positions of the running query, in local or world space.
UCLASS()
class VOXELGRAPH_API UVoxelPositionFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
