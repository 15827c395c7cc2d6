#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "VoxelBasicFunctionLibrary.generated.h"

// Basic operations on graph values.
//
// The compiler builds nodes from these functions' parameters before the library has bodies for
// them: until then their reflected entry points only consume the call frame and leave the
// results empty (VOXEL_DECLARED_LIBRARY_FUNCTION).
UCLASS()
class VOXELGRAPH_API UVoxelBasicFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// A uniform value as a one-element buffer; the compiler promotes Value to the uniform type
	// and the result to the matching buffer type.
	UFUNCTION(CustomThunk)
	FVoxelRuntimePinValue ToBuffer(const FVoxelRuntimePinValue& Value) const;
};
