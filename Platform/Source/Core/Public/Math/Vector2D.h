/*
 * Defines a pair of floating-point coordinates with the arithmetic, length, rotation and text
 * conversion that go with it. Apart from direct writes to the fields, a vector changes in place
 * only through the compound assignments, Set, Normalize, InitFromString and the writable index
 * accessors. Named forms such as DotProduct and Length forward to the operators or to Size, so a
 * change there reaches them too. IntPoint.h comes last because the templates that use TIntPoint
 * need its full type only when they are instantiated.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// X and Y must stay the first members, in this order and with nothing between them, because
	// the index accessors step from the address of X.
	template <typename T>
	struct alignas(alignof(T)) TVector2
	{
		static_assert(std::is_floating_point_v<T>, "TVector2 holds float or double");

		using FReal = T;

		T X = 0;
		T Y = 0;

		static const TVector2 ZeroVector;
		// All ones, so its length is the square root of 2, not 1; Unit45Deg is the diagonal of
		// length 1.
		static const TVector2 UnitVector;
		static const TVector2 Unit45Deg;

		[[nodiscard]] static constexpr TVector2 Zero() { return TVector2(0, 0); }
		[[nodiscard]] static constexpr TVector2 One() { return TVector2(1, 1); }
		[[nodiscard]] static constexpr TVector2 UnitX() { return TVector2(1, 0); }
		[[nodiscard]] static constexpr TVector2 UnitY() { return TVector2(0, 1); }

		constexpr TVector2() = default;
		constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
		// Sets both components: TVector2(3) is (3, 3).
		explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
		explicit constexpr TVector2(EForceInit) {}
		// X and Y are still zero here, because the member initialisers apply to a constructor that
		// does not set them.
		explicit constexpr TVector2(ENoInit) {}
		template <typename IntType>
		explicit constexpr TVector2(const TIntPoint<IntType>& InPos) : X(T(InPos.X)), Y(T(InPos.Y))
		{
		}

		explicit constexpr TVector2(const TVector<T>& V) : X(V.X), Y(V.Y) {}
		explicit constexpr TVector2(const TVector4<T>& V) : X(V.X), Y(V.Y) {}

		// Converts between float and double vectors. The constraint leaves the same-type case to
		// the implicit copy constructor.
		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TVector2(const TVector2<FArg>& From) : X(T(From.X)), Y(T(From.Y))
		{
		}

		[[nodiscard]] constexpr TVector2 operator+(const TVector2& V) const { return TVector2(X + V.X, Y + V.Y); }
		[[nodiscard]] constexpr TVector2 operator-(const TVector2& V) const { return TVector2(X - V.X, Y - V.Y); }
		[[nodiscard]] constexpr TVector2 operator*(const TVector2& V) const { return TVector2(X * V.X, Y * V.Y); }
		[[nodiscard]] constexpr TVector2 operator/(const TVector2& V) const { return TVector2(X / V.X, Y / V.Y); }
		[[nodiscard]] constexpr TVector2 operator-() const { return TVector2(-X, -Y); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector2 operator+(FArg A) const { return TVector2(X + T(A), Y + T(A)); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector2 operator-(FArg A) const { return TVector2(X - T(A), Y - T(A)); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector2 operator*(FArg Scale) const { return TVector2(X * T(Scale), Y * T(Scale)); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector2 operator/(FArg Scale) const
		{
			// The rounding can differ from the component-wise operator/, which divides directly,
			// so the two need not compare equal. A zero scale gives an infinite reciprocal under
			// IEEE rules, and a zero component then becomes NaN.
			const T RScale = T(1) / T(Scale);
			return TVector2(X * RScale, Y * RScale);
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] friend constexpr TVector2 operator*(FArg Scale, const TVector2& V) { return V * Scale; }

		constexpr TVector2& operator+=(const TVector2& V) { X += V.X; Y += V.Y; return *this; }
		constexpr TVector2& operator-=(const TVector2& V) { X -= V.X; Y -= V.Y; return *this; }
		constexpr TVector2& operator*=(const TVector2& V) { X *= V.X; Y *= V.Y; return *this; }
		constexpr TVector2& operator/=(const TVector2& V) { X /= V.X; Y /= V.Y; return *this; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TVector2& operator*=(FArg Scale) { X *= T(Scale); Y *= T(Scale); return *this; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TVector2& operator/=(FArg V)
		{
			const T RV = T(1) / T(V);
			X *= RV; Y *= RV;
			return *this;
		}

		// 2D cross product: the Z of the 3D cross product.
		[[nodiscard]] constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }
		// The dot product. In C++ both | and ^ bind more loosely than comparisons and +, so a test
		// such as (A | B) > 0 needs its parentheses.
		[[nodiscard]] constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
		[[nodiscard]] static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
		[[nodiscard]] static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }
		[[nodiscard]] constexpr T Dot(const TVector2& V) const { return *this | V; }
		[[nodiscard]] constexpr T Cross(const TVector2& V) const { return *this ^ V; }

		// Exact comparison: a rounding difference makes vectors unequal, and a NaN component makes
		// a vector unequal to itself.
		[[nodiscard]] constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
		[[nodiscard]] constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }
		// Component-wise: true only when it holds on both axes.
		[[nodiscard]] constexpr bool operator<(const TVector2& Other) const { return X < Other.X && Y < Other.Y; }
		// These operators give no total order: none of the four holds between (1, 5) and (2, 3),
		// so !(A < B) does not imply A >= B and they cannot serve to sort vectors.
		[[nodiscard]] constexpr bool operator>(const TVector2& Other) const { return X > Other.X && Y > Other.Y; }
		[[nodiscard]] constexpr bool operator<=(const TVector2& Other) const { return X <= Other.X && Y <= Other.Y; }
		[[nodiscard]] constexpr bool operator>=(const TVector2& Other) const { return X >= Other.X && Y >= Other.Y; }

		// Each axis is tested on its own, so the accepted region is a square around V, not a
		// circle. A difference of exactly Tolerance passes.
		[[nodiscard]] bool Equals(const TVector2& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
		}

		// There is no range check: the caller must pass 0 for X or 1 for Y.
		[[nodiscard]] T& operator[](int32 Index) { return (&X)[Index]; }
		[[nodiscard]] T operator[](int32 Index) const { return (&X)[Index]; }
		[[nodiscard]] T& Component(int32 Index) { return (&X)[Index]; }
		[[nodiscard]] T Component(int32 Index) const { return (&X)[Index]; }

		void Set(T InX, T InY) { X = InX; Y = InY; }

		[[nodiscard]] T GetMax() const { return FMath::Max(X, Y); }
		[[nodiscard]] T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
		[[nodiscard]] T GetMin() const { return FMath::Min(X, Y); }
		[[nodiscard]] T GetAbsMin() const { return FMath::Min(FMath::Abs(X), FMath::Abs(Y)); }
		[[nodiscard]] TVector2 GetAbs() const { return TVector2(FMath::Abs(X), FMath::Abs(Y)); }
		[[nodiscard]] TVector2 ComponentMin(const TVector2& Other) const { return TVector2(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y)); }
		[[nodiscard]] TVector2 ComponentMax(const TVector2& Other) const { return TVector2(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y)); }
		[[nodiscard]] static TVector2 Min(const TVector2& A, const TVector2& B) { return A.ComponentMin(B); }
		[[nodiscard]] static TVector2 Max(const TVector2& A, const TVector2& B) { return A.ComponentMax(B); }
		[[nodiscard]] static TVector2 Clamp(const TVector2& V, const TVector2& MinValue, const TVector2& MaxValue)
		{
			return TVector2(FMath::Clamp(V.X, MinValue.X, MaxValue.X), FMath::Clamp(V.Y, MinValue.Y, MaxValue.Y));
		}

		[[nodiscard]] T Size() const { return FMath::Sqrt(X * X + Y * Y); }
		[[nodiscard]] T Length() const { return Size(); }
		[[nodiscard]] constexpr T SizeSquared() const { return X * X + Y * Y; }
		[[nodiscard]] constexpr T SquaredLength() const { return SizeSquared(); }

		[[nodiscard]] static T Distance(const TVector2& V1, const TVector2& V2) { return FMath::Sqrt(DistSquared(V1, V2)); }
		[[nodiscard]] static constexpr T DistSquared(const TVector2& V1, const TVector2& V2)
		{
			return FMath::Square(V2.X - V1.X) + FMath::Square(V2.Y - V1.Y);
		}

		[[nodiscard]] bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance;
		}

		[[nodiscard]] constexpr bool IsZero() const { return X == T(0) && Y == T(0); }

		// Tolerance is compared with the squared length, so a limit meant as a length must be
		// squared first. (3, 4) has a square sum of 25 and a scale of 0.2, and becomes (0.6, 0.8).
		// A vector at or under the limit is set to zero, and the false result tells the caller
		// that it has no direction.
		bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
		{
			const T SquareSum = X * X + Y * Y;
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale;
				Y *= Scale;
				return true;
			}
			X = T(0);
			Y = T(0);
			return false;
		}

		[[nodiscard]] TVector2 GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
		{
			const T SquareSum = X * X + Y * Y;
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				return TVector2(X * Scale, Y * Scale);
			}
			return TVector2(0, 0);
		}

		void ToDirectionAndLength(TVector2& OutDir, T& OutLength) const
		{
			// The length is reported even when the direction is zeroed. The threshold applies to
			// the length itself, not to its square as in GetSafeNormal, so a very short vector can
			// get a direction here and zero there.
			OutLength = Size();
			if (OutLength > T(UE_SMALL_NUMBER))
			{
				const T OneOverLength = T(1) / OutLength;
				OutDir = TVector2(X * OneOverLength, Y * OneOverLength);
			}
			else
			{
				OutDir = TVector2(0, 0);
			}
		}

		// Counter-clockwise rotation (towards +Y) by AngleDeg degrees.
		[[nodiscard]] TVector2 GetRotated(T AngleDeg) const
		{
			// At 90 degrees S is 1 and C is 0, so (1, 0) becomes (0, 1), up to rounding.
			T S, C;
			FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
			return TVector2(C * X - S * Y, S * X + C * Y);
		}

		[[nodiscard]] TVector2 GetSignVector() const
		{
			// Zero counts as positive, so no component of the result is 0: (0, -2) gives (1, -1).
			return TVector2(X >= T(0) ? T(1) : T(-1), Y >= T(0) ? T(1) : T(-1));
		}

		[[nodiscard]] TVector2 RoundToVector() const
		{
			return TVector2(T(FMath::RoundToInt(X)), T(FMath::RoundToInt(Y)));
		}

		[[nodiscard]] TVector2 ClampAxes(T MinAxisVal, T MaxAxisVal) const
		{
			return TVector2(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal));
		}

		[[nodiscard]] TVector2 GetClampedToMaxSize(T MaxSize) const
		{
			// This also catches negative limits, whose sign would be lost when the limit is
			// squared below.
			if (MaxSize < T(UE_KINDA_SMALL_NUMBER))
			{
				return TVector2(0, 0);
			}
			const T VSq = SizeSquared();
			if (VSq > FMath::Square(MaxSize))
			{
				// Only vectors over the limit pay for the root. (3, 4) limited to 2.5 compares 25
				// with 6.25, so the scale is 2.5 * 0.2 = 0.5 and the result (1.5, 2).
				const T Scale = MaxSize * FMath::InvSqrt(VSq);
				return TVector2(X * Scale, Y * Scale);
			}
			return *this;
		}

		// Rounds each component to the nearest integer.
		template <typename IntType = int32>
		[[nodiscard]] TIntPoint<IntType> IntPoint() const
		{
			return TIntPoint<IntType>(IntType(FMath::RoundToInt(X)), IntType(FMath::RoundToInt(Y)));
		}

		// Reads X as the angle from the +Z axis and Y as the angle around that axis from +X, both
		// in radians: (0, 0) gives +Z and (pi/2, 0) gives +X.
		[[nodiscard]] TVector<T> SphericalToUnitCartesian() const
		{
			const T SinTheta = FMath::Sin(X);
			return TVector<T>(FMath::Cos(Y) * SinTheta, FMath::Sin(Y) * SinTheta, FMath::Cos(X));
		}

		// True for infinities as well as NaN, because the test is for finite values.
		[[nodiscard]] bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }

		// "X=1.000 Y=2.000"
		[[nodiscard]] FString ToString() const
		{
			return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), double(X), double(Y));
		}

		bool InitFromString(const FString& InSourceString)
		{
			// Cleared first, so a failed parse leaves (0, 0) rather than the old value. Parsing
			// into locals keeps text with an X but no Y from setting X alone.
			X = Y = T(0);
			double ParsedX = 0, ParsedY = 0;
			const bool bSuccessful = ParseMathTextValue(InSourceString, TEXT("X="), ParsedX)
				&& ParseMathTextValue(InSourceString, TEXT("Y="), ParsedY);
			if (bSuccessful)
			{
				X = T(ParsedX);
				Y = T(ParsedY);
			}
			return bSuccessful;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TVector2& Vector)
		{
			return HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y));
		}
	};

	template <typename T> const TVector2<T> TVector2<T>::ZeroVector(0, 0);
	template <typename T> const TVector2<T> TVector2<T>::UnitVector(1, 1);
	template <typename T> const TVector2<T> TVector2<T>::Unit45Deg(T(UE_DOUBLE_INV_SQRT_2), T(UE_DOUBLE_INV_SQRT_2));
}

#include "Math/IntPoint.h"
