#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelAutocastFunctionLibrary.generated.h"

// Conversions between the graph's value types, one function per source and target type.
UCLASS()
class VOXELGRAPH_API UVoxelAutocastFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
