#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelDistanceFieldPreviewHandlers.generated.h"

// The base of the handlers that show a buffer as a signed distance, scaled by its largest
// magnitude: orange-brown bands outside (positive), light blue inside (negative), a white line
// at zero. A value that is not finite paints magenta. Reports "Value", "Min Value", "Max Value",
// then "Position"; the texts are bare numbers.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DistanceField_Base : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual void AddStats(FVoxelAddPreviewStat AddStat) override;

	// The text of the element at pixel Index, or "Invalid".
	virtual FString GetValueText(int32 Index, bool bFull) const
	{
		return {};
	}
	virtual FString GetMinText(bool bFull) const
	{
		return {};
	}
	virtual FString GetMaxText(bool bFull) const
	{
		return {};
	}
};

// What each distance-field handler declares: the previewed buffer, the range of its finite
// elements (computed by SetValue) and the operations it implements.
#define VOXEL_DISTANCE_FIELD_PREVIEW_HANDLER_BODY(InBufferType, InValueType) \
public: \
	using FBuffer = InBufferType; \
	using FValue = InValueType; \
	TSharedPtr<const InBufferType> Buffer = MakeVoxelPreviewBuffer<InBufferType>(); \
	InValueType MinValue = 0; \
	InValueType MaxValue = 0; \
	virtual bool CanPreview(const FVoxelPinType& Type) const override; \
	virtual void SetValue(const FVoxelRuntimePinValue& Value) override; \
	virtual void FillColors(TArrayView<FLinearColor> Colors) const override; \
	virtual FString GetValueText(int32 Index, bool bFull) const override; \
	virtual FString GetMinText(bool bFull) const override; \
	virtual FString GetMaxText(bool bFull) const override;

// Float buffers.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DistanceField_Float : public FVoxelPreviewHandler_DistanceField_Base
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_DISTANCE_FIELD_PREVIEW_HANDLER_BODY(FVoxelFloatBuffer, float)
};

// Double buffers.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DistanceField_Double : public FVoxelPreviewHandler_DistanceField_Base
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_DISTANCE_FIELD_PREVIEW_HANDLER_BODY(FVoxelDoubleBuffer, double)
};
