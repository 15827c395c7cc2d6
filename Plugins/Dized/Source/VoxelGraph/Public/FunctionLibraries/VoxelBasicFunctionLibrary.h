#pragma once

#include "CoreMinimal.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelBasicFunctionLibrary.generated.h"

// Basic operations on graph values.
UCLASS()
class VOXELGRAPH_API UVoxelBasicFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// A one-element buffer of Value's type holding Value (a buffer is returned as it is). The
	// compiler inserts it where a uniform value feeds a buffer input.
	UFUNCTION()
	FVoxelRuntimePinValue ToBuffer(const FVoxelRuntimePinValue& Value) const;

	// The level of detail the query computes for; 0 without one.
	UFUNCTION()
	int32 GetLOD() const;
	// 1 << (GetLOD() & 31).
	UFUNCTION()
	int32 GetLODStep() const;
};
