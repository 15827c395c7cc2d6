/*
 * Builds the strings shown in preview statistics: a number is formatted in full or shortened, then
 * joined to its prefix with the sign spacing shared by the component texts.
 */
#include "Preview/VoxelPreviewTexts.h"
#include "Utilities/VoxelTextUtilities.h"

namespace
{
	// With the prefix "X=", 5 gives "X= 5" and -5 gives "X=-5": the space takes the place of the
	// minus sign.
	FString MakeSignedText(const FStringView Prefix, const bool bZeroOrPositive, const FString& Number)
	{
		FString Text(Prefix);
		if (bZeroOrPositive)
		{
			Text += TEXT(" ");
		}
		Text += Number;
		return Text;
	}
}

FString FVoxelPreviewTexts::MakeNumberText(const double Value, const bool bFull)
{
	return bFull ? FString::SanitizeFloat(Value) : FVoxelUtilities::NumberToString(Value, 4);
}

FString FVoxelPreviewTexts::MakeComponentText(const FStringView Prefix, const double Value, const bool bFull)
{
	return MakeSignedText(Prefix, Value >= 0, MakeNumberText(Value, bFull));
}

FString FVoxelPreviewTexts::MakeIntegerComponentText(const FStringView Prefix, const int64 Value)
{
	// The cast gives %lld the exact argument type it expects.
	return MakeSignedText(Prefix, Value >= 0, FString::Printf(TEXT("%lld"), static_cast<long long>(Value)));
}

FString FVoxelPreviewTexts::MakeDistanceComponentText(const FStringView Prefix, const float Value, const bool bFull)
{
	return MakeSignedText(Prefix, Value >= 0, bFull ? FString::SanitizeFloat(Value) : FVoxelUtilities::DistanceToString(Value, 4));
}
