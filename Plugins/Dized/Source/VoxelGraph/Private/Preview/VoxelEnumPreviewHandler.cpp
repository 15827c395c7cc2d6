/*
 * Previews byte values that belong to a UEnum, as enumerator names in the stats and one colour per
 * enumerator in the image. SetValue stores the byte buffer and the enumeration's type side by
 * side, and both AddStats and FillColors need the two together. Magenta marks a byte with no
 * enumerator as well as a pixel past the buffer's end.
 */
#include "Preview/VoxelEnumPreviewHandler.h"
#include "Preview/VoxelPreviewPixels.h"
#include "Preview/VoxelPreviewTexts.h"
#include "Preview/VoxelPreviewValues.h"

bool FVoxelPreviewHandler_Enum::CanPreview(const FVoxelPinType& Type) const
{
	// A plain byte has the same internal type; only the UEnum field tells the two apart.
	return
		Type.GetInternalType() == EVoxelPinInternalType::Byte &&
		Cast<UEnum>(Type.GetInternalField()) != nullptr;
}

void FVoxelPreviewHandler_Enum::SetValue(const FVoxelRuntimePinValue& Value)
{
	TSharedPtr<const FVoxelByteBuffer> NewBuffer;
	if (Value.GetType().IsBuffer())
	{
		NewBuffer = FVoxelPreviewValues::GetSharedBuffer<FVoxelByteBuffer>(Value);
	}
	else if (Value.GetType().GetInternalType() == EVoxelPinInternalType::Byte)
	{
		// The element type of a byte buffer carries no enumeration: EnumType keeps it.
		NewBuffer = FVoxelPreviewValues::MakeSingleBuffer<FVoxelByteBuffer>(FVoxelRuntimePinValue::Make(Value.Get<uint8>()));
	}

	// Null means a buffer of another struct, or a single value that is not a byte.
	if (!NewBuffer)
	{
		FVoxelPreviewValues::ReportUnexpectedValue(*this, Value);
		return;
	}
	// Both fields change only after the check, so a rejected value leaves the previous preview
	// intact.
	Buffer = NewBuffer;
	EnumType = Value.GetType().GetInnerType();
}

void FVoxelPreviewHandler_Enum::AddStats(const FVoxelAddPreviewStat AddStat)
{
	const UEnum* Enum = Cast<UEnum>(EnumType.GetInternalField());
	AddLiveStat(*this, AddStat, TEXT("Value"), true, [Enum](const FVoxelPreviewHandler_Enum& This) -> FString
	{
		const int32 Index = This.GetMouseIndex();
		if (!Enum || !FVoxelPreviewPixels::IsValidIndex(*This.Buffer, Index))
		{
			return FVoxelPreviewTexts::Invalid;
		}
		return Enum->GetDisplayNameTextByValue((*This.Buffer)[Index]).ToString();
	});

	FVoxelPreviewHandler::AddStats(AddStat);
}

void FVoxelPreviewHandler_Enum::FillColors(const TArrayView<FLinearColor> Colors) const
{
	// One colour per byte value, so that the pass only looks colours up.
	const UEnum* Enum = Cast<UEnum>(EnumType.GetInternalField());
	FLinearColor Palette[256];
	for (int32 Value = 0; Value < 256; Value++)
	{
		if (!Enum || !Enum->IsValidEnumValue(Value))
		{
			Palette[Value] = FVoxelPreviewPixels::Magenta;
			continue;
		}
		// The golden ratio keeps successive enumerators' hues far apart.
		const float Hue = float(Value) * 1.618034f * 90.f;
		// Value 1 gives a hue of about 145.6 degrees and value 2 about 291.2; value 3 gives about
		// 436.9, which wraps round to 76.9.
		Palette[Value] = FLinearColor(Hue, 1.f, 0.75f, 1.f).HSVToLinearRGB();
		Palette[Value].A = 1.f;
	}

	const uint8* Data = static_cast<const uint8*>(Buffer->GetRawData());
	// The mask is -1 for a buffer read per pixel, so index 37 stays 37, and 0 for a constant, so
	// 37 reads element 0.
	const int32 Mask = Buffer->GetIndexMask();
	FVoxelPreviewPixels::ForEachPixel(Colors, FVoxelPreviewPixels::GetNumReadable({ Buffer.Get() }), [Data, Mask, &Palette](const int32 Index)
	{
		return Palette[Data[Index & Mask]];
	});
}
