#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelGenericPreviewHandler.generated.h"

// Previews values of any other type as text only.
USTRUCT()
struct VOXELGRAPH_API FVoxelGenericPreviewHandler : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
