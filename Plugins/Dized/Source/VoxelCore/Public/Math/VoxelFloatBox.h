#pragma once

#include "CoreTypes.h"
#include "Math/VoxelBox.h"

#include <bit>
#include <emmintrin.h>

// Single-precision bounds for the hot overlap tests of trees and trackers, and the conservative
// rounding that produces them from double bounds: a float box built with FromDouble always contains
// the double box, so a float test never misses a double box that touches the query.
//
// 	const FVoxelFloatBox Query = FVoxelFloatBox::FromDouble(Box);
// 	if (Query.Intersects(Element)) { ... }
//
// Overlap is inclusive on X, Y and Z (the fourth lanes are 0 and ignored). Plain value type.
namespace FVoxelUtilities
{
	inline constexpr float SmallestNormalFloat = 1.1754944e-38f;

	// The nearest float, stepped one unit toward -infinity when it lies above Value. A 0 that has
	// to step becomes the negative smallest normal float, not a denormal. NaN stays NaN.
	[[nodiscard]] FORCEINLINE float DoubleToFloat_Lower(const double Value)
	{
		const float Result = float(Value);
		if (!(double(Result) > Value) || !FMath::IsFinite(Value))
		{
			return Result;
		}
		if (Result == 0.f)
		{
			return -SmallestNormalFloat;
		}
		const uint32 Bits = std::bit_cast<uint32>(Result);
		return std::bit_cast<float>(Result > 0.f ? Bits - 1 : Bits + 1);
	}

	// The mirror of DoubleToFloat_Lower, toward +infinity.
	[[nodiscard]] FORCEINLINE float DoubleToFloat_Higher(const double Value)
	{
		const float Result = float(Value);
		if (!(double(Result) < Value) || !FMath::IsFinite(Value))
		{
			return Result;
		}
		if (Result == 0.f)
		{
			return SmallestNormalFloat;
		}
		const uint32 Bits = std::bit_cast<uint32>(Result);
		return std::bit_cast<float>(Result > 0.f ? Bits + 1 : Bits - 1);
	}
}

struct alignas(16) FVoxelFloatBox
{
	FVector4f Min = FVector4f(0, 0, 0, 0);
	FVector4f Max = FVector4f(0, 0, 0, 0);

	FVoxelFloatBox() = default;
	FVoxelFloatBox(const FVector3f& InMin, const FVector3f& InMax)
		: Min(InMin.X, InMin.Y, InMin.Z, 0.f)
		, Max(InMax.X, InMax.Y, InMax.Z, 0.f)
	{
	}
	FVoxelFloatBox(const float MinX, const float MinY, const float MinZ, const float MaxX, const float MaxY, const float MaxZ)
		: Min(MinX, MinY, MinZ, 0.f)
		, Max(MaxX, MaxY, MaxZ, 0.f)
	{
	}

	// Min rounded toward -infinity, Max toward +infinity.
	[[nodiscard]] static FVoxelFloatBox FromDouble(const FVoxelBox& Box)
	{
		return FVoxelFloatBox(
			FVoxelUtilities::DoubleToFloat_Lower(Box.Min.X),
			FVoxelUtilities::DoubleToFloat_Lower(Box.Min.Y),
			FVoxelUtilities::DoubleToFloat_Lower(Box.Min.Z),
			FVoxelUtilities::DoubleToFloat_Higher(Box.Max.X),
			FVoxelUtilities::DoubleToFloat_Higher(Box.Max.Y),
			FVoxelUtilities::DoubleToFloat_Higher(Box.Max.Z));
	}
	// Min = Max = the nearest float of Point.
	[[nodiscard]] static FVoxelFloatBox FromPoint(const FVector& Point)
	{
		const FVector3f Nearest(float(Point.X), float(Point.Y), float(Point.Z));
		return FVoxelFloatBox(Nearest, Nearest);
	}

	[[nodiscard]] FVoxelBox ToDouble() const
	{
		return FVoxelBox(FVector(Min.X, Min.Y, Min.Z), FVector(Max.X, Max.Y, Max.Z));
	}

	// Passes unless, on some axis, one box's Max is below the other's Min.
	[[nodiscard]] FORCEINLINE bool Intersects(const FVoxelFloatBox& Other) const
	{
		const __m128 MinA = _mm_loadu_ps(&Min.X);
		const __m128 MaxA = _mm_loadu_ps(&Max.X);
		const __m128 MinB = _mm_loadu_ps(&Other.Min.X);
		const __m128 MaxB = _mm_loadu_ps(&Other.Max.X);
		const __m128 Apart = _mm_or_ps(_mm_cmplt_ps(MaxA, MinB), _mm_cmplt_ps(MaxB, MinA));
		return (_mm_movemask_ps(Apart) & 0x7) == 0;
	}

	[[nodiscard]] FVoxelFloatBox Union(const FVoxelFloatBox& Other) const
	{
		FVoxelFloatBox Result;
		_mm_storeu_ps(&Result.Min.X, _mm_min_ps(_mm_loadu_ps(&Min.X), _mm_loadu_ps(&Other.Min.X)));
		_mm_storeu_ps(&Result.Max.X, _mm_max_ps(_mm_loadu_ps(&Max.X), _mm_loadu_ps(&Other.Max.X)));
		return Result;
	}

	[[nodiscard]] bool operator==(const FVoxelFloatBox& Other) const
	{
		return Min.X == Other.Min.X && Min.Y == Other.Min.Y && Min.Z == Other.Min.Z
			&& Max.X == Other.Max.X && Max.Y == Other.Max.Y && Max.Z == Other.Max.Z;
	}
};
static_assert(sizeof(FVoxelFloatBox) == 32);
