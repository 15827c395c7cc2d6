#pragma once

#include "CoreMinimal.h"
#include "Containers/StringView.h"

// The text forms of preview statistics. A component text puts one space before a value that is
// zero or positive, so that columns of signed values line up; NaN gets none.
namespace FVoxelPreviewTexts
{
	// The text of a value at an index the previewed buffer does not hold.
	inline const TCHAR* const Invalid = TEXT("Invalid");

	// Full: the sanitized float text with at least one fractional digit (0.25 gives "0.25", 1 gives
	// "1.0"); otherwise 4 significant digits with a K, M, G or T suffix.
	[[nodiscard]] FString MakeNumberText(double Value, bool bFull);
	[[nodiscard]] FString MakeComponentText(FStringView Prefix, double Value, bool bFull);
	[[nodiscard]] FString MakeIntegerComponentText(FStringView Prefix, int64 Value);
	// A length in centimetres: full, the sanitized float text; otherwise 4 significant digits in
	// mm, cm, m or km.
	[[nodiscard]] FString MakeDistanceComponentText(FStringView Prefix, float Value, bool bFull);
}
