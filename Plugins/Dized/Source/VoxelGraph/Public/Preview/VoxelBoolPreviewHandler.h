#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelBoolPreviewHandler.generated.h"

// Previews booleans, single or buffer: white for true, black for false.
// Used by the graph preview in the editor only.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Bool : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<const FVoxelBoolBuffer> Buffer = MakeVoxelPreviewBuffer<FVoxelBoolBuffer>();

	virtual bool CanPreview(const FVoxelPinType& Type) const override;
	virtual void SetValue(const FVoxelRuntimePinValue& Value) override;
	virtual void AddStats(FVoxelAddPreviewStat AddStat) override;
	virtual void FillColors(TArrayView<FLinearColor> Colors) const override;
};
