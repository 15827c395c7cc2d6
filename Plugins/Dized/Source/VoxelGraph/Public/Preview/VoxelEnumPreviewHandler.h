#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelPinType.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelEnumPreviewHandler.generated.h"

// Previews bytes that carry an enumeration, one hue per enumerator (successive values about 146
// degrees apart); a byte that is no value of the enumeration paints magenta. "Value" shows the
// enumerator's display name.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Enum : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<const FVoxelByteBuffer> Buffer = MakeVoxelPreviewBuffer<FVoxelByteBuffer>();

	virtual bool CanPreview(const FVoxelPinType& Type) const override;
	virtual void SetValue(const FVoxelRuntimePinValue& Value) override;
	virtual void AddStats(FVoxelAddPreviewStat AddStat) override;
	virtual void FillColors(TArrayView<FLinearColor> Colors) const override;

private:
	// The previewed byte type with its enumeration; set with each value, never saved.
	UPROPERTY(Transient)
	FVoxelPinType EnumType;
};
