#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelMathFunctionLibrary.generated.h"

// Mathematical operations on buffers beyond the arithmetic nodes.
UCLASS()
class VOXELGRAPH_API UVoxelMathFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
