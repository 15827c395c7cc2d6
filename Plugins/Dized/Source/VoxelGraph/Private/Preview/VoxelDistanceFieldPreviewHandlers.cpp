#include "Preview/VoxelDistanceFieldPreviewHandlers.h"
#include "Preview/VoxelPreviewPixels.h"
#include "Preview/VoxelPreviewTexts.h"
#include "Preview/VoxelPreviewValues.h"
#include "Utilities/VoxelArrayUtilities.h"

namespace
{
	// Distance is the value divided by the field's largest magnitude.
	FLinearColor GetDistanceColor(const float Distance)
	{
		const float Sign = Distance < 0.f ? -1.f : Distance > 0.f ? 1.f : 0.f;
		const float AbsDistance = FMath::Abs(Distance);
		const float Fade = 1.f - FMath::Exp(-3.f * AbsDistance);
		// Bands along the distance.
		const float Bands = 0.8f + 0.2f * FMath::Cos(150.f * Distance);

		// A white line at the zero crossing, fading out over |d| < 0.01.
		float Line = 0.f;
		if (AbsDistance < 0.01f)
		{
			const float H = AbsDistance / 0.01f;
			Line = 1.f - H * H * (3.f - 2.f * H);
		}

		const auto Shade = [&](const float Base)
		{
			const float Color = Base * Fade * Bands;
			return Color + (1.f - Color) * Line;
		};
		// Orange-brown outside, light blue inside.
		return FLinearColor(Shade(1.f - 0.1f * Sign), Shade(1.f - 0.4f * Sign), Shade(1.f - 0.7f * Sign), 1.f);
	}

	template <typename HandlerType>
	struct TDistanceField
	{
		using FBuffer = typename HandlerType::FBuffer;
		using T = typename HandlerType::FValue;

		static bool CanPreview(const FVoxelPinType& Type)
		{
			return Type.IsBuffer() && Type.GetInnerType() == FVoxelPinType::Make<T>();
		}

		static void SetValue(HandlerType& Handler, const FVoxelRuntimePinValue& Value)
		{
			const TSharedPtr<const FBuffer> NewBuffer = FVoxelPreviewValues::GetSharedBuffer<FBuffer>(Value);
			if (!NewBuffer)
			{
				FVoxelPreviewValues::ReportUnexpectedValue(Handler, Value);
				return;
			}
			Handler.Buffer = NewBuffer;
			const TPair<T, T> MinMax = FVoxelUtilities::GetMinMaxSafe(TConstArrayView<T>(static_cast<const T*>(NewBuffer->GetRawData()), NewBuffer->Num()));
			Handler.MinValue = MinMax.Key;
			Handler.MaxValue = MinMax.Value;
		}

		static void FillColors(const HandlerType& Handler, const TArrayView<FLinearColor> Colors)
		{
			const float Scale = float(FMath::Max(FMath::Abs(Handler.MinValue), FMath::Abs(Handler.MaxValue)));
			const T* Data = static_cast<const T*>(Handler.Buffer->GetRawData());
			const int32 Mask = Handler.Buffer->GetIndexMask();
			FVoxelPreviewPixels::ForEachPixel(Colors, FVoxelPreviewPixels::GetNumReadable({ Handler.Buffer.Get() }), [Data, Mask, Scale](const int32 Index)
			{
				const T Value = Data[Index & Mask];
				if (!FMath::IsFinite(Value))
				{
					return FVoxelPreviewPixels::Magenta;
				}
				// A field of zeros has no scale: all of it is the zero line.
				const float Distance = Scale == 0.f ? 0.f : float(Value / T(Scale));
				return GetDistanceColor(Distance);
			});
		}

		static FString GetValueText(const HandlerType& Handler, const int32 Index, const bool bFull)
		{
			if (!FVoxelPreviewPixels::IsValidIndex(*Handler.Buffer, Index))
			{
				return FVoxelPreviewTexts::Invalid;
			}
			return FVoxelPreviewTexts::MakeNumberText(double((*Handler.Buffer)[Index]), bFull);
		}
	};
}

void FVoxelPreviewHandler_DistanceField_Base::AddStats(const FVoxelAddPreviewStat AddStat)
{
	using FTextGetter = FString (*)(const FVoxelPreviewHandler_DistanceField_Base&, bool bFull);
	const auto AddTextStat = [&](const TCHAR* Name, const FTextGetter GetText)
	{
		AddLiveStat(
			*this,
			AddStat,
			Name,
			true,
			[GetText](const FVoxelPreviewHandler_DistanceField_Base& This)
			{
				return GetText(This, true);
			},
			[GetText](const FVoxelPreviewHandler_DistanceField_Base& This)
			{
				return TArray<FString>{ GetText(This, This.bShowFullValue) };
			});
	};

	AddTextStat(TEXT("Value"), [](const FVoxelPreviewHandler_DistanceField_Base& This, const bool bFull)
	{
		return This.GetValueText(This.GetMouseIndex(), bFull);
	});
	AddTextStat(TEXT("Min Value"), [](const FVoxelPreviewHandler_DistanceField_Base& This, const bool bFull)
	{
		return This.GetMinText(bFull);
	});
	AddTextStat(TEXT("Max Value"), [](const FVoxelPreviewHandler_DistanceField_Base& This, const bool bFull)
	{
		return This.GetMaxText(bFull);
	});

	FVoxelPreviewHandler::AddStats(AddStat);
}

#define VOXEL_DEFINE_DISTANCE_FIELD_PREVIEW_HANDLER(HandlerType) \
	bool HandlerType::CanPreview(const FVoxelPinType& Type) const \
	{ \
		return TDistanceField<HandlerType>::CanPreview(Type); \
	} \
	void HandlerType::SetValue(const FVoxelRuntimePinValue& Value) \
	{ \
		TDistanceField<HandlerType>::SetValue(*this, Value); \
	} \
	void HandlerType::FillColors(const TArrayView<FLinearColor> Colors) const \
	{ \
		TDistanceField<HandlerType>::FillColors(*this, Colors); \
	} \
	FString HandlerType::GetValueText(const int32 Index, const bool bFull) const \
	{ \
		return TDistanceField<HandlerType>::GetValueText(*this, Index, bFull); \
	} \
	FString HandlerType::GetMinText(const bool bFull) const \
	{ \
		return FVoxelPreviewTexts::MakeNumberText(MinValue, bFull); \
	} \
	FString HandlerType::GetMaxText(const bool bFull) const \
	{ \
		return FVoxelPreviewTexts::MakeNumberText(MaxValue, bFull); \
	}

VOXEL_DEFINE_DISTANCE_FIELD_PREVIEW_HANDLER(FVoxelPreviewHandler_DistanceField_Float)
VOXEL_DEFINE_DISTANCE_FIELD_PREVIEW_HANDLER(FVoxelPreviewHandler_DistanceField_Double)
