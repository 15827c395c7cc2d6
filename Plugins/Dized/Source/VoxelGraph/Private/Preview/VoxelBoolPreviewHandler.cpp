#include "Preview/VoxelBoolPreviewHandler.h"
#include "Preview/VoxelPreviewPixels.h"
#include "Preview/VoxelPreviewTexts.h"
#include "Preview/VoxelPreviewValues.h"

bool FVoxelPreviewHandler_Bool::CanPreview(const FVoxelPinType& Type) const
{
	return Type.GetInnerType() == FVoxelPinType::Make<bool>();
}

void FVoxelPreviewHandler_Bool::SetValue(const FVoxelRuntimePinValue& Value)
{
	const TSharedPtr<const FVoxelBoolBuffer> NewBuffer = FVoxelPreviewValues::MakeBuffer<FVoxelBoolBuffer>(Value);
	if (!NewBuffer)
	{
		FVoxelPreviewValues::ReportUnexpectedValue(*this, Value);
		return;
	}
	Buffer = NewBuffer;
}

void FVoxelPreviewHandler_Bool::AddStats(const FVoxelAddPreviewStat AddStat)
{
	AddLiveStat(*this, AddStat, TEXT("Value"), true, [](const FVoxelPreviewHandler_Bool& This) -> FString
	{
		const int32 Index = This.GetMouseIndex();
		if (!FVoxelPreviewPixels::IsValidIndex(*This.Buffer, Index))
		{
			return FVoxelPreviewTexts::Invalid;
		}
		return (*This.Buffer)[Index] ? TEXT("true") : TEXT("false");
	});

	FVoxelPreviewHandler::AddStats(AddStat);
}

void FVoxelPreviewHandler_Bool::FillColors(const TArrayView<FLinearColor> Colors) const
{
	const bool* Data = static_cast<const bool*>(Buffer->GetRawData());
	const int32 Mask = Buffer->GetIndexMask();
	FVoxelPreviewPixels::ForEachPixel(Colors, FVoxelPreviewPixels::GetNumReadable({ Buffer.Get() }), [Data, Mask](const int32 Index)
	{
		return Data[Index & Mask] ? FLinearColor(1.f, 1.f, 1.f, 1.f) : FLinearColor(0.f, 0.f, 0.f, 1.f);
	});
}
