#pragma once

#include "CoreMinimal.h"
#include "VoxelAsset.h"
#include "VoxelFunctionLibraryAsset.generated.h"

// An asset that only provides graph functions, for other graphs to call.
UCLASS()
class UVoxelFunctionLibraryAsset : public UVoxelAsset
{
	GENERATED_BODY()
};
