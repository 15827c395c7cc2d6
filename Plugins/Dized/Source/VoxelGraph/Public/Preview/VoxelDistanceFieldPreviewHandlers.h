#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelDistanceFieldPreviewHandlers.generated.h"

// The base of the handlers that show a value as a signed distance, inside and outside apart.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DistanceField_Base : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DistanceField_Float : public FVoxelPreviewHandler_DistanceField_Base
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DistanceField_Double : public FVoxelPreviewHandler_DistanceField_Base
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
