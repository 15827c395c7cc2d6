/*
 * Provides a pair of integers with component-wise arithmetic, rounding division, text conversion
 * and hashing, for any integer type. The binary operators copy the left operand and apply the
 * matching compound assignment, so a change to the compound form changes both. Results are held in
 * the component type, and apart from Size, which widens first, nothing guards against overflow.
 * The text parser for a single integer also lives here; InitFromString uses it and stores
 * components only after both have parsed.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace UE::Math
{
	template <typename InIntType>
	struct TIntPoint
	{
		static_assert(std::is_integral_v<InIntType>, "TIntPoint holds integers");

		using IntType = InIntType;

		// X and Y must stay adjacent and in this order, because operator[] indexes from the
		// address of X.
		IntType X = 0;
		IntType Y = 0;

		static const TIntPoint ZeroValue;
		static const TIntPoint NoneValue;

		constexpr TIntPoint() = default;
		constexpr TIntPoint(IntType InX, IntType InY) : X(InX), Y(InY) {}
		explicit constexpr TIntPoint(IntType InXY) : X(InXY), Y(InXY) {}
		explicit constexpr TIntPoint(EForceInit) {}
		// The member initialisers still apply, so this overload gives (0, 0) just as the
		// EForceInit one does.
		explicit constexpr TIntPoint(ENoInit) {}

		// Converts between component types explicitly, since values may not fit: 4294967297
		// narrowed to 32 bits becomes 1. The constraint leaves same-type copies to the ordinary
		// copy constructor.
		template <typename OtherIntType>
			requires(!std::is_same_v<IntType, OtherIntType>)
		explicit constexpr TIntPoint(TIntPoint<OtherIntType> Other) : X(IntType(Other.X)), Y(IntType(Other.Y))
		{
		}

		[[nodiscard]] IntType& operator[](int32 Index) { return (&X)[Index]; }
		[[nodiscard]] IntType operator[](int32 Index) const { return (&X)[Index]; }

		[[nodiscard]] constexpr bool operator==(const TIntPoint& Other) const { return X == Other.X && Y == Other.Y; }
		[[nodiscard]] constexpr bool operator!=(const TIntPoint& Other) const { return !(*this == Other); }

		constexpr TIntPoint& operator*=(IntType Scale) { X *= Scale; Y *= Scale; return *this; }
		// Integer division drops the fraction towards zero, so -7 / 2 gives -3. The divisor must
		// not be 0.
		constexpr TIntPoint& operator/=(IntType Divisor) { X /= Divisor; Y /= Divisor; return *this; }
		constexpr TIntPoint& operator%=(IntType Divisor) { X %= Divisor; Y %= Divisor; return *this; }
		constexpr TIntPoint& operator+=(const TIntPoint& Other) { X += Other.X; Y += Other.Y; return *this; }
		constexpr TIntPoint& operator*=(const TIntPoint& Other) { X *= Other.X; Y *= Other.Y; return *this; }
		constexpr TIntPoint& operator-=(const TIntPoint& Other) { X -= Other.X; Y -= Other.Y; return *this; }
		constexpr TIntPoint& operator/=(const TIntPoint& Other) { X /= Other.X; Y /= Other.Y; return *this; }

		// Offered for signed types only, so negating an unsigned point fails to compile instead of
		// wrapping.
		[[nodiscard]] constexpr TIntPoint operator-() const requires std::is_signed_v<IntType> { return TIntPoint(-X, -Y); }
		[[nodiscard]] constexpr TIntPoint operator*(IntType Scale) const { return TIntPoint(*this) *= Scale; }
		[[nodiscard]] constexpr TIntPoint operator/(IntType Divisor) const { return TIntPoint(*this) /= Divisor; }
		[[nodiscard]] constexpr TIntPoint operator%(IntType Divisor) const { return TIntPoint(*this) %= Divisor; }
		[[nodiscard]] constexpr TIntPoint operator+(const TIntPoint& Other) const { return TIntPoint(*this) += Other; }
		[[nodiscard]] constexpr TIntPoint operator-(const TIntPoint& Other) const { return TIntPoint(*this) -= Other; }
		[[nodiscard]] constexpr TIntPoint operator*(const TIntPoint& Other) const { return TIntPoint(*this) *= Other; }
		[[nodiscard]] constexpr TIntPoint operator/(const TIntPoint& Other) const { return TIntPoint(*this) /= Other; }
		[[nodiscard]] friend constexpr TIntPoint operator*(IntType Scale, const TIntPoint& Point) { return Point * Scale; }

		[[nodiscard]] constexpr TIntPoint ComponentMin(const TIntPoint& Other) const { return TIntPoint(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y)); }
		[[nodiscard]] constexpr TIntPoint ComponentMax(const TIntPoint& Other) const { return TIntPoint(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y)); }
		[[nodiscard]] constexpr IntType GetMax() const { return FMath::Max(X, Y); }
		[[nodiscard]] constexpr IntType GetMin() const { return FMath::Min(X, Y); }

		[[nodiscard]] IntType Size() const
		{
			// Widening to 64 bits before multiplying matters: 65536 squared is 4294967296, which a
			// 32-bit integer can't hold. The root is then cut to an integer, so (3, 4) gives 5 and
			// (1, 1) gives 1.
			const int64 LocalX64 = int64(X);
			const int64 LocalY64 = int64(Y);
			return IntType(FMath::Sqrt(double(LocalX64 * LocalX64 + LocalY64 * LocalY64)));
		}

		// Computed without the widening that Size does, so the sum of squares has to fit the
		// component type. With int32, 46341 squared is already too large.
		[[nodiscard]] constexpr IntType SizeSquared() const { return X * X + Y * Y; }

		[[nodiscard]] static constexpr TIntPoint DivideAndRoundUp(TIntPoint Lhs, IntType Divisor)
		{
			// For example, (10, 7) divided by 4 gives (3, 2), the number of blocks of 4 needed to
			// cover each side.
			return TIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor));
		}

		[[nodiscard]] static constexpr TIntPoint DivideAndRoundUp(TIntPoint Lhs, TIntPoint Divisor)
		{
			return TIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor.X), FMath::DivideAndRoundUp(Lhs.Y, Divisor.Y));
		}

		[[nodiscard]] static constexpr TIntPoint DivideAndRoundDown(TIntPoint Lhs, IntType Divisor)
		{
			return TIntPoint(FMath::DivideAndRoundDown(Lhs.X, Divisor), FMath::DivideAndRoundDown(Lhs.Y, Divisor));
		}

		[[nodiscard]] static constexpr int32 Num() { return 2; }

		// "X=1 Y=2"
		[[nodiscard]] FString ToString() const
		{
			if constexpr (sizeof(IntType) == 8)
			{
				if constexpr (std::is_signed_v<IntType>)
				{
					// The cast makes the argument match %lld whichever built-in type the platform
					// uses for 64-bit integers.
					return FString::Printf(TEXT("X=%lld Y=%lld"), (long long)X, (long long)Y);
				}
				else
				{
					return FString::Printf(TEXT("X=%llu Y=%llu"), (unsigned long long)X, (unsigned long long)Y);
				}
			}
			else if constexpr (std::is_signed_v<IntType>)
			{
				return FString::Printf(TEXT("X=%d Y=%d"), int(X), int(Y));
			}
			else
			{
				return FString::Printf(TEXT("X=%u Y=%u"), unsigned(X), unsigned(Y));
			}
		}

		bool InitFromString(const FString& InSourceString);

		[[nodiscard]] friend uint32 GetTypeHash(const TIntPoint& Point)
		{
			return HashCombine(GetTypeHash(Point.X), GetTypeHash(Point.Y));
		}
	};

	template <typename IntType> const TIntPoint<IntType> TIntPoint<IntType>::ZeroValue(0, 0);
	// Braces are needed: in parentheses, IntType(INDEX_NONE) could be read as a parameter
	// declaration and the whole line as a function. For unsigned types the value wraps to the
	// largest one, such as 4294967295 for uint32.
	template <typename IntType> const TIntPoint<IntType> TIntPoint<IntType>::NoneValue{IntType(INDEX_NONE), IntType(INDEX_NONE)};

	bool ParseMathTextValue(const FString& Text, const TCHAR* Key, double& OutValue);

	// An integer component: a fraction is dropped, as integer conversion of the typed text would;
	// a number beyond IntType's range (or NaN) is refused rather than converted.
	template <typename IntType>
	bool ParseMathIntTextValue(const FString& Text, const TCHAR* Key, IntType& OutValue)
	{
		double Parsed = 0;
		// Truncating before the lower test accepts -0.5 for an unsigned type, as 0. The upper test
		// is strict against max + 1, so 255.9 fits a uint8 as 255 and 256 doesn't. NaN fails both
		// comparisons and is refused through the negation.
		if (!ParseMathTextValue(Text, Key, Parsed)
			|| !(std::trunc(Parsed) >= double(std::numeric_limits<IntType>::min()) && Parsed < double(std::numeric_limits<IntType>::max()) + 1.0))
		{
			return false;
		}
		// Reached only after the range check, since converting an out-of-range double to an
		// integer is undefined. On failure OutValue keeps its earlier value.
		OutValue = IntType(Parsed);
		return true;
	}

	template <typename IntType>
	bool TIntPoint<IntType>::InitFromString(const FString& InSourceString)
	{
		// Cleared first, so a failed parse leaves (0, 0) and not the previous point.
		X = Y = 0;
		// Parsing into locals keeps a half-read point out of the members: "X=5" with no Y returns
		// false and X stays 0.
		IntType ParsedX = 0, ParsedY = 0;
		const bool bSuccessful = ParseMathIntTextValue(InSourceString, TEXT("X="), ParsedX)
			&& ParseMathIntTextValue(InSourceString, TEXT("Y="), ParsedY);
		if (bSuccessful)
		{
			X = ParsedX;
			Y = ParsedY;
		}
		return bSuccessful;
	}

}
