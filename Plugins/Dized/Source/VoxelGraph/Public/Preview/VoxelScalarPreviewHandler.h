#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelScalarPreviewHandler.generated.h"

// The base of the handlers that paint each component of a value between the previewed minimum
// and maximum. A single value is wrapped into a one-element buffer; integers are widened to 64
// bits and engine vectors kept as floats. Reports "Value", then "Min Value" and "Max Value" for
// a buffer (not for a single value), then "Position"; each text has one entry per component.
USTRUCT()
struct VOXELGRAPH_API FVoxelScalarPreviewHandler : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Stretch the previewed range to the whole colour range; off, values are painted as they are.
	UPROPERTY(EditAnywhere)
	bool bNormalize = true;

	// Set by SetValue when the previewed value was a single value rather than a buffer.
	bool bIsSingleValue = false;

	virtual void AddStats(FVoxelAddPreviewStat AddStat) override;

	virtual TArray<FString> GetMinTexts(bool bFull) const
	{
		return {};
	}
	virtual TArray<FString> GetMaxTexts(bool bFull) const
	{
		return {};
	}
	// The texts of the element at pixel Index, or the single text "Invalid".
	virtual TArray<FString> GetValueTexts(int32 Index, bool bFull) const
	{
		return {};
	}
};

// The base of the handlers that paint one component as a shade of grey.
USTRUCT()
struct VOXELGRAPH_API FVoxelGrayscalePreviewHandler : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

// What every concrete scalar handler declares: the previewed buffer, the per-component minimum
// and maximum of its elements (computed by SetValue), and the operations it implements.
#define VOXEL_SCALAR_PREVIEW_HANDLER_BODY(InBufferType, InValueType) \
public: \
	using FBuffer = InBufferType; \
	using FValue = InValueType; \
	TSharedPtr<const InBufferType> Buffer = MakeVoxelPreviewBuffer<InBufferType>(); \
	InValueType MinValue = {}; \
	InValueType MaxValue = {}; \
	virtual bool CanPreview(const FVoxelPinType& Type) const override; \
	virtual void SetValue(const FVoxelRuntimePinValue& Value) override; \
	virtual void FillColors(TArrayView<FLinearColor> Colors) const override; \
	virtual TArray<FString> GetMinTexts(bool bFull) const override; \
	virtual TArray<FString> GetMaxTexts(bool bFull) const override; \
	virtual TArray<FString> GetValueTexts(int32 Index, bool bFull) const override;
