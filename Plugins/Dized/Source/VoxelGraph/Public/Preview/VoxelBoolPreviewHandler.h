#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelBoolPreviewHandler.generated.h"

// Previews booleans.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Bool : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
