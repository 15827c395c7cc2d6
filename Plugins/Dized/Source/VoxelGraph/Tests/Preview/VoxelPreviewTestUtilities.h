#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Preview/VoxelPreviewHandler.h"
#include "Utilities/VoxelObjectUtilities.h"

// What the preview tests share: handlers owned the way the preview driver owns them, values,
// and the statistics a handler reports.
namespace VoxelPreviewTest
{
	template <typename HandlerType>
	TSharedRef<HandlerType> MakeHandler()
	{
		return FVoxelUtilities::MakeSharedStruct<HandlerType>(HandlerType::StaticStruct());
	}

	// A buffer value of the given elements.
	template <typename BufferType, typename T>
	FVoxelRuntimePinValue MakeBufferValue(const TArray<T>& Elements)
	{
		BufferType Buffer;
		Buffer.Allocate(Elements.Num());
		for (int32 Index = 0; Index < Elements.Num(); Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(Elements[Index]));
		}
		return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}

	struct FStat
	{
		FString Name;
		bool bIsValueStat = false;
		TFunction<FString()> GetText;
		TFunction<TArray<FString>()> GetComponentTexts;
	};

	inline TArray<FStat> GetStats(FVoxelPreviewHandler& Handler)
	{
		TArray<FStat> Stats;
		Handler.AddStats([&](const FString& Name, const bool bIsValueStat, const TFunction<FString()>& GetText, const TFunction<TArray<FString>()>& GetComponentTexts)
		{
			Stats.Add({ Name, bIsValueStat, GetText, GetComponentTexts });
		});
		return Stats;
	}

	inline TArray<FString> GetStatNames(FVoxelPreviewHandler& Handler)
	{
		TArray<FString> Names;
		for (const FStat& Stat : GetStats(Handler))
		{
			Names.Add(Stat.Name);
		}
		return Names;
	}

	inline const FStat* FindStat(const TArray<FStat>& Stats, const TCHAR* Name)
	{
		return Stats.FindByPredicate([&](const FStat& Stat) { return Stat.Name == Name; });
	}

	// The colour a handler that paints nothing leaves.
	inline constexpr FLinearColor Unpainted = FLinearColor(-1.f, -1.f, -1.f, -1.f);

	// NumPixels colours, as the driver hands them over.
	inline TArray<FLinearColor> Paint(const FVoxelPreviewHandler& Handler, const int32 NumPixels)
	{
		TArray<FLinearColor> Colors;
		Colors.Init(Unpainted, NumPixels);
		Handler.FillColors(Colors);
		return Colors;
	}
}
