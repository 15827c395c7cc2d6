#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelPinType.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelEnumPreviewHandler.generated.h"

// Previews bytes that carry an enumeration, one colour per enumerator.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Enum : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

private:
	// The previewed byte type with its enumeration; set with each value, never saved.
	UPROPERTY(Transient)
	FVoxelPinType EnumType;
};
