/*
 * Adds the value, minimum and maximum stats shared by the scalar handlers, whose own getters
 * supply the texts. SetValue must come first, because bIsSingleValue decides here whether the
 * range is listed.
 */
#include "Preview/VoxelScalarPreviewHandler.h"

void FVoxelScalarPreviewHandler::AddStats(const FVoxelAddPreviewStat AddStat)
{
	using FTextsGetter = TArray<FString> (*)(const FVoxelScalarPreviewHandler&, bool bFull);
	const auto AddTextsStat = [&](const TCHAR* Name, const FTextsGetter GetTexts)
	{
		// The callbacks hold GetTexts by value, as they can run after this function has returned.
		AddLiveStat(
			*this,
			AddStat,
			Name,
			true,
			[GetTexts](const FVoxelScalarPreviewHandler& This)
			{
				// The joined text is in full whatever bShowFullValue says; only the separate
				// component texts follow that setting.
				return FString::Join(GetTexts(This, true), TEXT(", "));
			},
			[GetTexts](const FVoxelScalarPreviewHandler& This)
			{
				return GetTexts(This, This.bShowFullValue);
			});
	};

	AddTextsStat(TEXT("Value"), [](const FVoxelScalarPreviewHandler& This, const bool bFull)
	{
		return This.GetValueTexts(This.GetMouseIndex(), bFull);
	});
	// A single value is its own minimum and maximum.
	if (!bIsSingleValue)
	{
		AddTextsStat(TEXT("Min Value"), [](const FVoxelScalarPreviewHandler& This, const bool bFull)
		{
			return This.GetMinTexts(bFull);
		});
		AddTextsStat(TEXT("Max Value"), [](const FVoxelScalarPreviewHandler& This, const bool bFull)
		{
			return This.GetMaxTexts(bFull);
		});
	}

	FVoxelPreviewHandler::AddStats(AddStat);
}
