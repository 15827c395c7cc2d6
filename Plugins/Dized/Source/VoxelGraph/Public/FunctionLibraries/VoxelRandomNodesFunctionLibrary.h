#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Nodes/VoxelRandomNodes.h"
#include "VoxelRandomNodesFunctionLibrary.generated.h"

// The settings of the random-vector nodes, made and broken in graphs: the random-vector
// template expands its settings input through BreakRandomVectorSettings.
//
//     FVoxelFloatRange X, Y, Z;
//     const EVoxelRandomVectorType Type = Library->BreakRandomVectorSettings(Settings, X, Y, Z);
//
// Neither can fail; stateless, any thread.
UCLASS()
class VOXELGRAPH_API UVoxelRandomNodesFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FVoxelRandomVectorSettings MakeRandomVectorSettings(EVoxelRandomVectorType Type, const FVoxelFloatRange& RangeX, const FVoxelFloatRange& RangeY, const FVoxelFloatRange& RangeZ) const;
	UFUNCTION()
	EVoxelRandomVectorType BreakRandomVectorSettings(const FVoxelRandomVectorSettings& Value, FVoxelFloatRange& RangeX, FVoxelFloatRange& RangeY, FVoxelFloatRange& RangeZ) const;
};
