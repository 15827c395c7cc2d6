#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Math/Color.h"
#include "Math/Transform.h"
#include "Math/Vector2D.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Objects/VoxelVirtualStruct.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "VoxelPreviewHandler.generated.h"

// One statistic of a preview: its name, whether it is a value statistic ("Value", "Min Value",
// "Max Value") or the position, its full-precision line and its displayed texts, one per
// component. Both texts are computed when they are called, from the handler as it is then.
using FVoxelAddPreviewStat = TFunctionRef<void(
	const FString& Name,
	bool bIsValueStat,
	const TFunction<FString()>& GetText,
	const TFunction<TArray<FString>()>& GetComponentTexts)>;

// The base of the handlers that turn a previewed pin's value into a preview image and its
// statistics; the serialized graph stores the handler chosen for its previewed pin as an
// instanced structure. One concrete handler per family of pin types:
//
//     FVoxelInstancedStruct Handler;
//     Handler.InitializeAs<FVoxelPreviewHandler_Grayscale_Float>(); // bNormalize true
//     FVoxelPreviewHandler& Preview = Handler.Get<FVoxelPreviewHandler>();
//     Preview.Resolution = 512;
//     Preview.SetValue(Value);                 // first: the others read what it stored
//     Preview.FillColors(Colors);              // Resolution * Resolution colours, row by row
//     Preview.AddStats(AddStat);               // the handler's value statistics, then "Position"
//
// The two flags are the user's display choices and are saved with the graph. SetValue runs on
// the driver's thread and must not overlap FillColors or a statistic's texts; FillColors paints
// on several threads and only reads the handler. A statistic's texts read MousePosition when they
// are called, and may be called after the handler is gone: they are then empty. Own a handler
// through an instanced structure or FVoxelUtilities::MakeSharedStruct, which give it the weak
// reference to itself that its statistics hold.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Positions at full precision instead of the short distance form.
	UPROPERTY(EditAnywhere)
	bool bShowFullDistance = false;

	// Values at full precision instead of the short number form.
	UPROPERTY(EditAnywhere)
	bool bShowFullValue = false;

	// Pixels per side of the preview image; pixel (X, Y) has index X + Resolution * Y.
	int32 Resolution = 0;
	// Maps the pixel coordinates (X, Y, 0) to a world position; the identity by default.
	FTransform LocalToWorld;
	// In pixel coordinates.
	FVector2D MousePosition = FVector2D(0, 0);

	virtual void Internal_UpdateWeakReference(const TSharedPtr<void>& SharedPtr) override
	{
		WeakSelf.Update(this, SharedPtr);
	}

	// Whether this handler type previews pins of Type.
	virtual bool CanPreview(const FVoxelPinType& Type) const
	{
		return false;
	}
	virtual void SetValue(const FVoxelRuntimePinValue& Value)
	{
	}
	// The value statistics of the handler, then "Position", always last.
	virtual void AddStats(FVoxelAddPreviewStat AddStat);
	// One colour per pixel, written in parallel.
	virtual void FillColors(TArrayView<FLinearColor> Colors) const
	{
	}

	// The pixel under the mouse, clamped into the image; 0 for an empty image.
	[[nodiscard]] int32 GetMouseIndex() const;

	[[nodiscard]] TSharedPtr<FVoxelPreviewHandler> AsShared() const
	{
		return WeakSelf.Weak.Pin();
	}

	// A default instance of every handler structure (abstract bases included, whose CanPreview
	// is false), made on the first call and kept until the voxel foundation unloads. Game thread.
	static const TArray<TSharedRef<FVoxelPreviewHandler>>& GetAllPreviewHandlers();

protected:
	// Reports a statistic whose texts are asked of Handler each time they are called; once
	// Handler is gone they are empty.
	template <typename HandlerType, typename GetTextType, typename GetComponentTextsType>
	static void AddLiveStat(
		const HandlerType& Handler,
		FVoxelAddPreviewStat AddStat,
		const FString& Name,
		const bool bIsValueStat,
		GetTextType GetText,
		GetComponentTextsType GetComponentTexts)
	{
		const TWeakPtr<FVoxelPreviewHandler> Weak = static_cast<const FVoxelPreviewHandler&>(Handler).WeakSelf.Weak;
		const HandlerType* This = &Handler;
		AddStat(
			Name,
			bIsValueStat,
			TFunction<FString()>([Weak, This, GetText]
			{
				const TSharedPtr<FVoxelPreviewHandler> Pinned = Weak.Pin();
				return Pinned ? FString(GetText(*This)) : FString();
			}),
			TFunction<TArray<FString>()>([Weak, This, GetComponentTexts]
			{
				const TSharedPtr<FVoxelPreviewHandler> Pinned = Weak.Pin();
				return Pinned ? TArray<FString>(GetComponentTexts(*This)) : TArray<FString>();
			}));
	}

	// Reports a statistic whose full line and only displayed text are the same.
	template <typename HandlerType, typename GetTextType>
	static void AddLiveStat(const HandlerType& Handler, FVoxelAddPreviewStat AddStat, const FString& Name, const bool bIsValueStat, GetTextType GetText)
	{
		AddLiveStat(Handler, AddStat, Name, bIsValueStat, GetText, [GetText](const HandlerType& This)
		{
			return TArray<FString>{ FString(GetText(This)) };
		});
	}

private:
	TVoxelWeakSelf<FVoxelPreviewHandler> WeakSelf;
};

// The default previewed buffer of a handler: one element, all bits zero.
template <typename BufferType>
TSharedRef<const BufferType> MakeVoxelPreviewBuffer()
{
	const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
	Buffer->AllocateZeroed(1);
	return Buffer;
}
