#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelBoxFunctionLibrary.generated.h"

// Operations on boxes.
UCLASS()
class VOXELGRAPH_API UVoxelBoxFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
