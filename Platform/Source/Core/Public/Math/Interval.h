#pragma once

#include "CoreTypes.h"

// A closed range of floats. Nothing checks that Min is at most Max: settings keep what they are given.
struct FFloatInterval
{
	float Min = 0.0f;
	float Max = 0.0f;

	FFloatInterval() = default;
	FFloatInterval(float InMin, float InMax)
		: Min(InMin)
		, Max(InMax)
	{
	}

	bool operator==(const FFloatInterval& Other) const
	{
		return Min == Other.Min && Max == Other.Max;
	}
};
