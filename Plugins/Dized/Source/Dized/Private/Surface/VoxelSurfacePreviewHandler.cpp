/*
 * Previews surface type blends as flat colours per pixel and as a text line for the element under
 * the mouse. SetValue brings single values and buffers into one buffer form, which the text and
 * colour methods then read, so a value must have been set before either runs.
 */
#include "Surface/VoxelSurfacePreviewHandler.h"

#include "Async/ParallelFor.h"

namespace
{
	FVoxelPinType BlendType()
	{
		return FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct());
	}
}

bool FVoxelPreviewHandler_Surface::CanPreview(const FVoxelPinType& Type) const
{
	return (Type.IsBuffer() ? Type.GetInnerType() : Type) == BlendType();
}

void FVoxelPreviewHandler_Surface::SetValue(const FVoxelRuntimePinValue& Value)
{
	if (Value.GetType().IsBuffer())
	{
		const FVoxelBuffer* Source = Value.GetBuffer();
		if (Source && Source->GetStruct() == FVoxelSurfaceTypeBlendBuffer::StaticStruct())
		{
			// Shares the value's memory. A buffer of another struct leaves the earlier preview in
			// place.
			Buffer = StaticCastSharedPtr<const FVoxelSurfaceTypeBlendBuffer>(Value.GetSharedStructMemory());
		}
		return;
	}
	if (Value.GetType() != BlendType())
	{
		return;
	}
	const TSharedRef<FVoxelSurfaceTypeBlendBuffer> Single = MakeShared<FVoxelSurfaceTypeBlendBuffer>();
	Single->AllocateZeroed(1);
	Single->Edit(0) = Value.Get<FVoxelSurfaceTypeBlend>();
	Buffer = Single;
}

FString FVoxelPreviewHandler_Surface::GetMaterialText(const int32 Index) const
{
	// A one-element buffer stands for a constant, so it accepts any index.
	if (Buffer->Num() != 1 && (Index < 0 || Index >= Buffer->Num()))
	{
		return TEXT("Invalid");
	}
	return FVoxelPinValueOps_FVoxelSurfaceTypeBlend::ToString((*Buffer)[Index]);
}

void FVoxelPreviewHandler_Surface::AddStats(const FVoxelAddPreviewStat AddStat)
{
	AddLiveStat(*this, AddStat, TEXT("Material"), true, [](const FVoxelPreviewHandler_Surface& This)
	{
		return This.GetMaterialText(This.GetMouseIndex());
	});
	FVoxelPreviewHandler::AddStats(AddStat);
}

FLinearColor FVoxelPreviewHandler_Surface::GetColor(const FVoxelSurfaceType Type)
{
	// Spreads neighbouring raw values around the hue circle: 1 gives about 146 degrees, 2 about
	// 291, and 3 wraps from 437 to 77.
	const float Hue = FMath::Fmod(Type.GetRawValue() * 1.618034f * 90.f, 360.f);
	return FLinearColor(Hue, 1.f, 0.75f, 1.f).HSVToLinearRGB();
}

void FVoxelPreviewHandler_Surface::FillColors(const TArrayView<FLinearColor> Colors) const
{
	const FVoxelSurfaceTypeBlendBuffer& Blends = *Buffer;
	ParallelFor(Colors.Num(), [&](const int32 Index)
	{
		// Pixels past the end take the colour of a default-constructed type.
		const bool bHasElement = Blends.Num() == 1 || Index < Blends.Num();
		Colors[Index] = GetColor(bHasElement ? Blends[Index].GetTopLayer().Type : FVoxelSurfaceType());
	});
}
