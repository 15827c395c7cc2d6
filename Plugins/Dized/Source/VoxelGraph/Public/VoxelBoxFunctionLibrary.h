/*
 * Declares a library class that adds nothing to its base yet.
 */
#pragma once

#include "CoreMinimal.h"
#include "VoxelFunctionLibrary.h"
#include "VoxelBoxFunctionLibrary.generated.h"

// Operations on boxes.
UCLASS()
class UVoxelBoxFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()
};
