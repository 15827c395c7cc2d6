#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Preview/VoxelPreviewPixels.h"
#include "Preview/VoxelPreviewTexts.h"
#include "Preview/VoxelPreviewValues.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "Utilities/VoxelArrayUtilities.h"

#include <type_traits>

// The operations of the concrete scalar handlers, written once over their layouts. A handler's
// source describes it with traits:
//
//     struct FIntPointTraits : TVoxelScalarPreviewTraits<int64, EVoxelPreviewTextForm::Integer, FVoxelPreviewPrefixes::XY>
//     {
//         using FNarrowValue = FIntPoint;
//         using FNarrowBuffer = FVoxelIntPointBuffer;
//     };
//     VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntPoint, FIntPointTraits)
//
// Component C of the handler's buffer is its terminal member C in layout order (the buffer
// itself for a terminal buffer), and component C of MinValue and MaxValue the C-th element of
// their type, whose components are all of the element type.

enum class EVoxelPreviewTextForm : uint8
{
	// "%u", no sign space.
	Byte,
	// "%lld" with the sign space.
	Integer,
	// The number text with the sign space.
	Number,
};

// The texts' prefixes, one per component.
namespace FVoxelPreviewPrefixes
{
	inline constexpr const TCHAR* Single[] = { TEXT("") };
	inline constexpr const TCHAR* XY[] = { TEXT("X="), TEXT("Y=") };
	inline constexpr const TCHAR* XYZ[] = { TEXT("X="), TEXT("Y="), TEXT("Z=") };
	inline constexpr const TCHAR* XYZW[] = { TEXT("X="), TEXT("Y="), TEXT("Z="), TEXT("W=") };
	inline constexpr const TCHAR* RGBA[] = { TEXT("R="), TEXT("G="), TEXT("B="), TEXT("A=") };
}

// One component per prefix.
template <typename InElementType, EVoxelPreviewTextForm InTextForm, const auto& InPrefixes>
struct TVoxelScalarPreviewTraits
{
	using FElement = InElementType;
	static constexpr int32 NumComponents = int32(UE_ARRAY_COUNT(InPrefixes));
	static constexpr EVoxelPreviewTextForm TextForm = InTextForm;
	static constexpr const auto& Prefixes = InPrefixes;

	// The 32-bit value and buffer an integer handler also takes, widened as they are set.
	using FNarrowValue = void;
	using FNarrowBuffer = void;
};

template <typename HandlerType, typename TraitsType>
struct TVoxelScalarPreview
{
	using FBuffer = typename HandlerType::FBuffer;
	using FValue = typename HandlerType::FValue;
	using FElement = typename TraitsType::FElement;
	using FNarrowValue = typename TraitsType::FNarrowValue;
	using FNarrowBuffer = typename TraitsType::FNarrowBuffer;

	static constexpr int32 NumComponents = TraitsType::NumComponents;
	// Components beyond the third (an alpha, a W) are only shown as text.
	static constexpr int32 NumShown = NumComponents < 3 ? NumComponents : 3;
	static constexpr bool bFloatingPoint = std::is_floating_point_v<FElement>;

	static_assert(sizeof(FValue) >= NumComponents * sizeof(FElement));

	static FElement* GetComponents(FValue& Value)
	{
		return reinterpret_cast<FElement*>(&Value);
	}
	static const FElement* GetComponents(const FValue& Value)
	{
		return reinterpret_cast<const FElement*>(&Value);
	}

	template <typename BufferType>
	static auto& GetMember(BufferType& Buffer, const int32 Component)
	{
		if constexpr (std::is_base_of_v<FVoxelBufferStruct, std::remove_const_t<BufferType>>)
		{
			return Buffer.GetTerminalBuffer(Component);
		}
		else
		{
			return static_cast<std::conditional_t<std::is_const_v<BufferType>, const FVoxelTerminalBuffer&, FVoxelTerminalBuffer&>>(Buffer);
		}
	}

	static const FElement* GetData(const FVoxelTerminalBuffer& Member)
	{
		return static_cast<const FElement*>(Member.GetRawData());
	}

	static int32 GetNumReadable(const FBuffer& Buffer)
	{
		int32 NumReadable = MAX_int32;
		for (int32 Component = 0; Component < NumComponents; Component++)
		{
			NumReadable = FMath::Min(NumReadable, FVoxelPreviewPixels::GetNumReadable({ &GetMember(Buffer, Component) }));
		}
		return NumReadable;
	}

	static bool CanPreview(const FVoxelPinType& Type)
	{
		const FVoxelPinType InnerType = Type.GetInnerType();
		if constexpr (!std::is_void_v<FNarrowValue>)
		{
			if (InnerType == FVoxelPinType::Make<FNarrowValue>())
			{
				return true;
			}
		}
		return InnerType == FVoxelPreviewValues::GetElementType<FBuffer>();
	}

	// A single value as an element of FBuffer; empty for a value of another type.
	static FVoxelRuntimePinValue MakeElement(const FVoxelRuntimePinValue& Value)
	{
		if constexpr (!std::is_void_v<FNarrowValue>)
		{
			if (Value.GetType() == FVoxelPinType::Make<FNarrowValue>())
			{
				using FNarrowElement = std::conditional_t<std::is_arithmetic_v<FNarrowValue>, FNarrowValue, int32>;
				const FNarrowElement* Narrow = reinterpret_cast<const FNarrowElement*>(&Value.Get<FNarrowValue>());
				FValue Wide = {};
				for (int32 Component = 0; Component < NumComponents; Component++)
				{
					GetComponents(Wide)[Component] = FElement(Narrow[Component]);
				}
				return FVoxelRuntimePinValue::Make(Wide);
			}
		}
		return Value.GetType() == FVoxelPreviewValues::GetElementType<FBuffer>() ? Value : FVoxelRuntimePinValue();
	}

	// A 32-bit buffer widened member by member, each keeping its own count; null otherwise.
	static TSharedPtr<const FBuffer> Widen(const FVoxelRuntimePinValue& Value)
	{
		if constexpr (!std::is_void_v<FNarrowBuffer>)
		{
			if (const TSharedPtr<const FNarrowBuffer> Narrow = FVoxelPreviewValues::GetSharedBuffer<FNarrowBuffer>(Value))
			{
				const TSharedRef<FBuffer> Wide = MakeShared<FBuffer>();
				for (int32 Component = 0; Component < NumComponents; Component++)
				{
					const FVoxelInt32Buffer& NarrowMember = static_cast<const FVoxelInt32Buffer&>(GetMember(*Narrow, Component));
					static_cast<FVoxelInt64Buffer&>(GetMember(*Wide, Component)) = FVoxelBufferConversionUtilities::Int32ToInt64(NarrowMember);
				}
				return Wide;
			}
		}
		return nullptr;
	}

	static void SetValue(HandlerType& Handler, const FVoxelRuntimePinValue& Value)
	{
		TSharedPtr<const FBuffer> NewBuffer;
		if (!Value.GetType().IsBuffer())
		{
			const FVoxelRuntimePinValue Element = MakeElement(Value);
			if (Element.IsValid())
			{
				NewBuffer = FVoxelPreviewValues::MakeSingleBuffer<FBuffer>(Element);
			}
		}
		else
		{
			NewBuffer = Widen(Value);
			if (!NewBuffer)
			{
				NewBuffer = FVoxelPreviewValues::GetSharedBuffer<FBuffer>(Value);
			}
		}

		if (!NewBuffer)
		{
			FVoxelPreviewValues::ReportUnexpectedValue(Handler, Value);
			return;
		}

		Handler.Buffer = NewBuffer;
		// Follows the value: a buffer previewed after a single value gets its range back.
		Handler.bIsSingleValue = !Value.GetType().IsBuffer();
		// Struct buffers cache their count on first use: take it here, before painting reads it on
		// several threads.
		(void)NewBuffer->Num();

		for (int32 Component = 0; Component < NumComponents; Component++)
		{
			const FVoxelTerminalBuffer& Member = GetMember(*NewBuffer, Component);
			const TConstArrayView<FElement> Elements(GetData(Member), Member.Num());
			if constexpr (bFloatingPoint)
			{
				const TPair<FElement, FElement> MinMax = FVoxelUtilities::GetMinMaxSafe(Elements);
				GetComponents(Handler.MinValue)[Component] = MinMax.Key;
				GetComponents(Handler.MaxValue)[Component] = MinMax.Value;
			}
			else
			{
				const auto MinMax = FVoxelUtilities::GetMinMax(Elements);
				GetComponents(Handler.MinValue)[Component] = FElement(MinMax.Key);
				GetComponents(Handler.MaxValue)[Component] = FElement(MinMax.Value);
			}
		}
	}

	// bMasked: some member is a constant, so elements are read through the index masks.
	template <bool bNormalize, bool bMasked>
	static void FillColors(const HandlerType& Handler, const TArrayView<FLinearColor> Colors)
	{
		const FBuffer& Buffer = *Handler.Buffer;
		const FElement* Data[NumComponents];
		int32 Masks[NumComponents];
		float Mins[NumComponents];
		float Ranges[NumComponents];
		for (int32 Component = 0; Component < NumComponents; Component++)
		{
			const FVoxelTerminalBuffer& Member = GetMember(Buffer, Component);
			Data[Component] = GetData(Member);
			Masks[Component] = Member.GetIndexMask();
			Mins[Component] = float(GetComponents(Handler.MinValue)[Component]);
			const float Range = float(GetComponents(Handler.MaxValue)[Component]) - Mins[Component];
			// A range of one value would divide 0 by 0. Every element converts to that one float
			// (the conversion keeps the order), so dividing by 1 paints them all 0.
			Ranges[Component] = Range == 0.f ? 1.f : Range;
		}

		FVoxelPreviewPixels::ForEachPixel(Colors, GetNumReadable(Buffer), [=](const int32 Index)
		{
			float Shown[3] = {};
			for (int32 Component = 0; Component < NumComponents; Component++)
			{
				const FElement Element = Data[Component][bMasked ? Index & Masks[Component] : Index];
				if constexpr (bFloatingPoint)
				{
					if (!FMath::IsFinite(Element))
					{
						return FVoxelPreviewPixels::Magenta;
					}
				}
				if (Component < NumShown)
				{
					Shown[Component] = float(Element);
					if constexpr (bNormalize)
					{
						Shown[Component] = (Shown[Component] - Mins[Component]) / Ranges[Component];
					}
				}
			}
			if constexpr (NumComponents == 1)
			{
				return FLinearColor(Shown[0], Shown[0], Shown[0], 1.f);
			}
			else
			{
				return FLinearColor(Shown[0], Shown[1], Shown[2], 1.f);
			}
		});
	}

	static void FillColors(const HandlerType& Handler, const TArrayView<FLinearColor> Colors)
	{
		bool bMasked = false;
		for (int32 Component = 0; Component < NumComponents; Component++)
		{
			bMasked |= GetMember(*Handler.Buffer, Component).GetIndexMask() != -1;
		}

		if (Handler.bNormalize)
		{
			bMasked ? FillColors<true, true>(Handler, Colors) : FillColors<true, false>(Handler, Colors);
		}
		else
		{
			bMasked ? FillColors<false, true>(Handler, Colors) : FillColors<false, false>(Handler, Colors);
		}
	}

	static TArray<FString> MakeTexts(const FValue& Value, const bool bFull)
	{
		TArray<FString> Texts;
		for (int32 Component = 0; Component < NumComponents; Component++)
		{
			const FElement Element = GetComponents(Value)[Component];
			const TCHAR* Prefix = TraitsType::Prefixes[Component];
			if constexpr (TraitsType::TextForm == EVoxelPreviewTextForm::Byte)
			{
				Texts.Add(FString(Prefix) + FString::Printf(TEXT("%u"), uint32(Element)));
			}
			else if constexpr (TraitsType::TextForm == EVoxelPreviewTextForm::Integer)
			{
				Texts.Add(FVoxelPreviewTexts::MakeIntegerComponentText(Prefix, int64(Element)));
			}
			else
			{
				Texts.Add(FVoxelPreviewTexts::MakeComponentText(Prefix, double(Element), bFull));
			}
		}
		return Texts;
	}

	static TArray<FString> GetValueTexts(const HandlerType& Handler, const int32 Index, const bool bFull)
	{
		const FBuffer& Buffer = *Handler.Buffer;
		if (Index < 0 || Index >= GetNumReadable(Buffer))
		{
			return { FVoxelPreviewTexts::Invalid };
		}

		FValue Value = {};
		for (int32 Component = 0; Component < NumComponents; Component++)
		{
			const FVoxelTerminalBuffer& Member = GetMember(Buffer, Component);
			GetComponents(Value)[Component] = GetData(Member)[Index & Member.GetIndexMask()];
		}
		return MakeTexts(Value, bFull);
	}
};

// The operations declared by VOXEL_SCALAR_PREVIEW_HANDLER_BODY, for a handler described by
// TraitsType.
#define VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(HandlerType, TraitsType) \
	bool HandlerType::CanPreview(const FVoxelPinType& Type) const \
	{ \
		return TVoxelScalarPreview<HandlerType, TraitsType>::CanPreview(Type); \
	} \
	void HandlerType::SetValue(const FVoxelRuntimePinValue& Value) \
	{ \
		TVoxelScalarPreview<HandlerType, TraitsType>::SetValue(*this, Value); \
	} \
	void HandlerType::FillColors(const TArrayView<FLinearColor> Colors) const \
	{ \
		TVoxelScalarPreview<HandlerType, TraitsType>::FillColors(*this, Colors); \
	} \
	TArray<FString> HandlerType::GetMinTexts(const bool bFull) const \
	{ \
		return TVoxelScalarPreview<HandlerType, TraitsType>::MakeTexts(MinValue, bFull); \
	} \
	TArray<FString> HandlerType::GetMaxTexts(const bool bFull) const \
	{ \
		return TVoxelScalarPreview<HandlerType, TraitsType>::MakeTexts(MaxValue, bFull); \
	} \
	TArray<FString> HandlerType::GetValueTexts(const int32 Index, const bool bFull) const \
	{ \
		return TVoxelScalarPreview<HandlerType, TraitsType>::GetValueTexts(*this, Index, bFull); \
	}
