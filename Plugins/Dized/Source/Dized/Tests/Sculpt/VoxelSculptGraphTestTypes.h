#pragma once

// A graph function for the sculpt graph tests: a result of a chosen size, to hand a modifier an
// output that fits neither one value nor one per point.

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "VoxelSculptGraphTestTypes.generated.h"

UCLASS()
class UVoxelSculptGraphTestLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// Num copies of Value.
	UFUNCTION()
	FVoxelFloatBuffer MakeValues(int32 Num, float Value) const;
};
