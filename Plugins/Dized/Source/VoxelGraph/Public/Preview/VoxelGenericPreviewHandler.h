#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelGenericPreviewHandler.generated.h"

// Previews values of every type no other handler takes, as text only: "Value" is the element
// under the mouse as a pin value text. Paints nothing.
USTRUCT()
struct VOXELGRAPH_API FVoxelGenericPreviewHandler : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Null until a value is set, and for a value no buffer can hold.
	TSharedPtr<const FVoxelBuffer> Buffer;

	virtual bool CanPreview(const FVoxelPinType& Type) const override;
	virtual void SetValue(const FVoxelRuntimePinValue& Value) override;
	virtual void AddStats(FVoxelAddPreviewStat AddStat) override;
};
