#pragma once

// Graph functions for the smart surface tests: a blend repeated to a chosen size, counting the
// calls, so that a test sees how many passes evaluated a smart graph and can make a result of
// the wrong size; and a float buffer one element longer than its input.

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "VoxelSmartSurfaceTestTypes.generated.h"

UCLASS()
class UVoxelSmartSurfaceTestLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// Blend as it is when Num is below 2, else Num copies of its first element.
	UFUNCTION()
	FVoxelSurfaceTypeBlendBuffer CountedBlend(const FVoxelSurfaceTypeBlendBuffer& Blend, int32 Num) const;

	// One more element than Like, all ones.
	UFUNCTION()
	FVoxelFloatBuffer OneMore(const FVoxelFloatBuffer& Like) const;

	static int32 NumCalls;
};
