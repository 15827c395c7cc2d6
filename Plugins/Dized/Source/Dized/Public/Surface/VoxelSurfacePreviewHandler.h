#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelPreviewHandler.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "VoxelSurfacePreviewHandler.generated.h"

// Previews blend pins, single or buffer: each pixel takes a hue from the raw value of its top
// layer; the "Material" statistic lists the blend under the mouse, heaviest first ("null" when
// empty, "Invalid" past the end of a buffer).
USTRUCT()
struct FVoxelPreviewHandler_Surface : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<const FVoxelSurfaceTypeBlendBuffer> Buffer = MakeVoxelPreviewBuffer<FVoxelSurfaceTypeBlendBuffer>();

	virtual bool CanPreview(const FVoxelPinType& Type) const override;
	virtual void SetValue(const FVoxelRuntimePinValue& Value) override;
	virtual void AddStats(FVoxelAddPreviewStat AddStat) override;
	virtual void FillColors(TArrayView<FLinearColor> Colors) const override;

	// The text of the "Material" statistic for element Index.
	FString GetMaterialText(int32 Index) const;
	static FLinearColor GetColor(FVoxelSurfaceType Type);
};
