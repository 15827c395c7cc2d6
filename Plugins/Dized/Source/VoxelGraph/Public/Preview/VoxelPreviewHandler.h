#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelPreviewHandler.generated.h"

// The base of the handlers that turn a previewed pin's value into a preview image and its
// statistics; the serialized graph stores the handler chosen for its previewed pin as an
// instanced structure. One concrete handler per family of pin types:
//
//     FVoxelInstancedStruct Handler;
//     Handler.InitializeAs<FVoxelPreviewHandler_Grayscale_Float>(); // bNormalize true
//
// The two flags are the user's display choices and are saved with the graph. A handler belongs
// to the thread that drives its preview.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Positions at full precision instead of the short distance form.
	UPROPERTY(EditAnywhere)
	bool bShowFullDistance = false;

	// Values at full precision instead of the short number form.
	UPROPERTY(EditAnywhere)
	bool bShowFullValue = false;
};
