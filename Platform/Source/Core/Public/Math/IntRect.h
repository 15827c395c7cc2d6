/*
 * Describes a half-open integer rectangle whose size is Max minus Min, so (2, 3) to (5, 7) is 3
 * wide and 4 high.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/IntPoint.h"

// A rectangle of pixels from Min (inclusive) to Max (exclusive).
struct FIntRect
{
	FIntPoint Min = FIntPoint(0, 0);
	FIntPoint Max = FIntPoint(0, 0);

	constexpr FIntRect() = default;
	constexpr FIntRect(const FIntPoint& InMin, const FIntPoint& InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}
	constexpr FIntRect(int32 X0, int32 Y0, int32 X1, int32 Y1)
		: Min(X0, Y0)
		, Max(X1, Y1)
	{
	}

	constexpr int32 Width() const
	{
		return Max.X - Min.X;
	}
	constexpr int32 Height() const
	{
		return Max.Y - Min.Y;
	}
	constexpr bool IsEmpty() const
	{
		// Using <= also treats inverted rectangles, whose Max lies below Min, as empty.
		return Width() <= 0 || Height() <= 0;
	}
	constexpr bool operator==(const FIntRect& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
};
