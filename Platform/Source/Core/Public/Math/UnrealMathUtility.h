/*
 * Collects the scalar maths used by the rest of the code: constants as macros, and static
 * functions for comparing, rounding, angles, bit counting, interpolation and random numbers. Plain
 * overloads take float or double, and constrained templates catch mixed argument types, convert
 * them to one type and pass them on to the same-type version. Higher-level functions are stacked
 * on simple ones: range mapping goes through a percentage and then Lerp, easing reshapes alpha
 * before Lerp, and angle functions rely on the unwinding loops. The random helpers draw from a
 * shared generator, so their results depend on earlier calls.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/NumericLimits.h"

#include <bit>
#include <cmath>
#include <type_traits>

#undef PI

// The f suffix keeps an expression with float operands in float. The DOUBLE variants would promote
// the whole expression to double, so choose the one that matches the operands.
#define UE_PI (3.1415926535897932f)
#define UE_SMALL_NUMBER (1.e-8f)
#define UE_KINDA_SMALL_NUMBER (1.e-4f)
#define UE_BIG_NUMBER (3.4e+38f)
#define UE_EULERS_NUMBER (2.71828182845904523536f)
#define UE_GOLDEN_RATIO (1.6180339887498948482045868343656381f)
// This is 2^23. From here on neighbouring floats are at least 1 apart, so a float of this size or
// larger has no fractional part.
#define UE_FLOAT_NON_FRACTIONAL (8388608.f)

#define UE_DOUBLE_PI (3.141592653589793238462643383279502884197169399)
#define UE_DOUBLE_SMALL_NUMBER (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
// Holds the same magnitude as the float constant, far below the largest double, so a double can
// exceed it. Do not use it as an upper bound for arbitrary doubles.
#define UE_DOUBLE_BIG_NUMBER (3.4e+38)
#define UE_DOUBLE_EULERS_NUMBER (2.7182818284590452353602874713526624977572)
#define UE_DOUBLE_GOLDEN_RATIO (1.6180339887498948482045868343656381)
// This is 2^52, the point from which a double can no longer hold a fraction.
#define UE_DOUBLE_NON_FRACTIONAL (4503599627370496.0)

#define UE_MAX_FLT 3.402823466e+38F

#define UE_INV_PI (0.31830988618f)
#define UE_HALF_PI (1.57079632679f)
#define UE_TWO_PI (6.28318530717f)
#define UE_PI_SQUARED (9.86960440108f)
#define UE_DOUBLE_INV_PI (0.31830988618379067154)
#define UE_DOUBLE_HALF_PI (1.57079632679489661923)
#define UE_DOUBLE_TWO_PI (6.28318530717958647692)
#define UE_DOUBLE_PI_SQUARED (9.86960440108935861883)

#define UE_SQRT_2 (1.4142135623730950488016887242097f)
#define UE_SQRT_3 (1.7320508075688772935274463415059f)
#define UE_INV_SQRT_2 (0.70710678118654752440084436210485f)
#define UE_INV_SQRT_3 (0.57735026918962576450914878050196f)
// Equal to UE_INV_SQRT_2 because sqrt(2) / 2 and 1 / sqrt(2) are the same number. The two
// constants for 3 do differ: 0.866 against 0.577.
#define UE_HALF_SQRT_2 (0.70710678118654752440084436210485f)
#define UE_HALF_SQRT_3 (0.86602540378443864676372317075294f)
#define UE_DOUBLE_SQRT_2 (1.4142135623730950488016887242097)
#define UE_DOUBLE_SQRT_3 (1.7320508075688772935274463415059)
#define UE_DOUBLE_INV_SQRT_2 (0.70710678118654752440084436210485)
#define UE_DOUBLE_INV_SQRT_3 (0.57735026918962576450914878050196)
#define UE_DOUBLE_HALF_SQRT_2 (0.70710678118654752440084436210485)
#define UE_DOUBLE_HALF_SQRT_3 (0.86602540378443864676372317075294)

#define UE_DELTA (0.00001f)
#define UE_DOUBLE_DELTA (0.00001)
#define UE_FLOAT_NORMAL_THRESH (0.0001f)
#define UE_DOUBLE_NORMAL_THRESH (0.0001)

#define UE_THRESH_POINT_ON_PLANE (0.10f)
#define UE_THRESH_POINT_ON_SIDE_OF_PLANE (0.20f)
#define UE_THRESH_POINTS_ARE_SAME (0.00002f)
#define UE_THRESH_POINTS_ARE_NEAR (0.015f)
#define UE_THRESH_NORMALS_ARE_SAME (0.00002f)
#define UE_THRESH_UVS_ARE_SAME (0.0009765625f)
#define UE_THRESH_VECTORS_ARE_NEAR (0.0004f)
#define UE_THRESH_ZERO_NORM_SQUARED (0.0001f)
#define UE_THRESH_NORMALS_ARE_PARALLEL (0.999845f)
#define UE_THRESH_NORMALS_ARE_ORTHOGONAL (0.017455f)
#define UE_THRESH_VECTOR_NORMALIZED (0.01f)
#define UE_THRESH_QUAT_NORMALIZED (0.01f)
#define UE_ZERO_ANIMWEIGHT_THRESH (0.00001f)

// These repeat the float tolerances at the same size, so moving a calculation to double does not
// make its comparisons any stricter.
#define UE_DOUBLE_THRESH_POINT_ON_PLANE (0.10)
#define UE_DOUBLE_THRESH_POINT_ON_SIDE_OF_PLANE (0.20)
#define UE_DOUBLE_THRESH_POINTS_ARE_SAME (0.00002)
#define UE_DOUBLE_THRESH_POINTS_ARE_NEAR (0.015)
#define UE_DOUBLE_THRESH_NORMALS_ARE_SAME (0.00002)
#define UE_DOUBLE_THRESH_VECTORS_ARE_NEAR (0.0004)
#define UE_DOUBLE_THRESH_ZERO_NORM_SQUARED (0.0001)
#define UE_DOUBLE_THRESH_NORMALS_ARE_PARALLEL (0.999845)
#define UE_DOUBLE_THRESH_NORMALS_ARE_ORTHOGONAL (0.017455)
#define UE_DOUBLE_THRESH_VECTOR_NORMALIZED (0.01)
#define UE_DOUBLE_THRESH_QUAT_NORMALIZED (0.01)

// The older spellings, still used widely by game code.
#define PI UE_PI
// Each short name expands to its prefixed macro, so a value is changed in one place only, above.
#define SMALL_NUMBER UE_SMALL_NUMBER
#define KINDA_SMALL_NUMBER UE_KINDA_SMALL_NUMBER
#define BIG_NUMBER UE_BIG_NUMBER
#define EULERS_NUMBER UE_EULERS_NUMBER
#define DOUBLE_PI UE_DOUBLE_PI
#define DOUBLE_SMALL_NUMBER UE_DOUBLE_SMALL_NUMBER
#define DOUBLE_KINDA_SMALL_NUMBER UE_DOUBLE_KINDA_SMALL_NUMBER
#define DOUBLE_BIG_NUMBER UE_DOUBLE_BIG_NUMBER
#define MAX_FLT UE_MAX_FLT
#define INV_PI UE_INV_PI
#define HALF_PI UE_HALF_PI
#define TWO_PI UE_TWO_PI
// As a macro this ignores scopes and namespaces: any identifier spelled DELTA after this header is
// replaced, including local variables and enum entries.
#define DELTA UE_DELTA
#define FLOAT_NORMAL_THRESH UE_FLOAT_NORMAL_THRESH
#define THRESH_POINT_ON_PLANE UE_THRESH_POINT_ON_PLANE
#define THRESH_POINTS_ARE_SAME UE_THRESH_POINTS_ARE_SAME
#define THRESH_NORMALS_ARE_PARALLEL UE_THRESH_NORMALS_ARE_PARALLEL
#define THRESH_NORMALS_ARE_ORTHOGONAL UE_THRESH_NORMALS_ARE_ORTHOGONAL
#define THRESH_VECTOR_NORMALIZED UE_THRESH_VECTOR_NORMALIZED
#define THRESH_QUAT_NORMALIZED UE_THRESH_QUAT_NORMALIZED

// Has no data members and only static functions, so it works as a named scope and is never
// instantiated for its own sake.
struct FMath
{
	// ---- Min, max, clamp -------------------------------------------------------------

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Min(const T A, const T B)
	{
		// On a tie A is returned. Comparisons with NaN are false, so if either argument is NaN the
		// result is B, which makes the argument order matter for such input.
		return (A <= B) ? A : B;
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Max(const T A, const T B)
	{
		// Follows the same rule as Min: A on a tie, B when either argument is NaN.
		return (A >= B) ? A : B;
	}

	// Mixed arithmetic arguments meet in their common type, as with the built-in operators.
	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static constexpr FORCEINLINE auto Min(const T A, const U B)
	{
		using R = std::common_type_t<T, U>;
		// Once both arguments are of type R the mixed overload is ruled out by its constraint, so
		// this reaches the same-type Min and does not call itself. The common type follows the
		// language rules: Min(3, 2.5f) compares as float and gives 2.5f, but Min(-1, 1u) compares
		// as unsigned, where -1 is 4294967295, and gives 1.
		return Min<R>(R(A), R(B));
	}

	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static constexpr FORCEINLINE auto Max(const T A, const U B)
	{
		using R = std::common_type_t<T, U>;
		return Max<R>(R(A), R(B));
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Min3(const T A, const T B, const T C)
	{
		return Min(Min(A, B), C);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Max3(const T A, const T B, const T C)
	{
		return Max(Max(A, B), C);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE int32 Max3Index(const T A, const T B, const T C)
	{
		// Strict comparisons hand a tie to the later index: (5, 5, 1) gives 1, and three equal
		// values give 2.
		return (A > B) ? ((A > C) ? 0 : 2) : ((B > C) ? 1 : 2);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE int32 Min3Index(const T A, const T B, const T C)
	{
		// Ties go to the later index here too: (1, 1, 5) gives 1.
		return (A < B) ? ((A < C) ? 0 : 2) : ((B < C) ? 1 : 2);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Clamp(const T X, const T MinValue, const T MaxValue)
	{
		// Expects MinValue <= MaxValue. A NaN fails both comparisons and comes out as MaxValue, so
		// the result is a number whenever the limits are.
		return (X < MinValue) ? MinValue : (X < MaxValue) ? X : MaxValue;
	}

	template <typename T, typename U, typename V>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && std::is_arithmetic_v<V> &&
			!(std::is_same_v<T, U> && std::is_same_v<T, V>))
	[[nodiscard]] static constexpr FORCEINLINE auto Clamp(const T X, const U MinValue, const V MaxValue)
	{
		using R = std::common_type_t<T, U, V>;
		// All three values are converted before comparing, so a negative X with an unsigned limit
		// of the same width wraps to a large value and ends up at the upper limit.
		return Clamp<R>(R(X), R(MinValue), R(MaxValue));
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T ClampAngle(T AngleDegrees, T MinAngleDegrees, T MaxAngleDegrees);

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Abs(const T A)
	{
		// Unsigned values take their own branch at compile time, which avoids a comparison with
		// zero that could never be true.
		if constexpr (std::is_unsigned_v<T>)
		{
			return A;
		}
		else
		{
			// The lowest value of a signed integer type such as int32 has no positive counterpart,
			// so it must not be passed in.
			return (A < T(0)) ? -A : A;
		}
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Sign(const T A)
	{
		if constexpr (std::is_unsigned_v<T>)
		{
			return A > T(0) ? T(1) : T(0);
		}
		else
		{
			// Zero of either sign gives 0, and so does NaN, because both comparisons fail.
			return (A > T(0)) ? T(1) : ((A < T(0)) ? T(-1) : T(0));
		}
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Square(const T A)
	{
		return A * A;
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T Cube(const T A)
	{
		return A * A * A;
	}

	// ---- Rounding --------------------------------------------------------------------

	[[nodiscard]] static FORCEINLINE int32 TruncToInt32(float F) { return int32(F); }
	// The cast drops the fraction, moving towards zero: -1.5 gives -1. The value must fit the
	// integer type, since converting an out-of-range floating-point value is undefined behaviour.
	// The same holds for the floor, ceiling and rounding functions that return integers.
	[[nodiscard]] static FORCEINLINE int32 TruncToInt32(double F) { return int32(F); }
	[[nodiscard]] static FORCEINLINE int64 TruncToInt64(double F) { return int64(F); }
	[[nodiscard]] static FORCEINLINE int32 TruncToInt(float F) { return TruncToInt32(F); }
	// Without a width in the name, the argument type picks the result type: float gives int32 and
	// double gives int64. The Floor, Ceil and Round families follow the same pattern, so changing
	// an argument to double also widens the result.
	[[nodiscard]] static FORCEINLINE int64 TruncToInt(double F) { return TruncToInt64(F); }
	[[nodiscard]] static FORCEINLINE float TruncToFloat(float F) { return std::trunc(F); }
	[[nodiscard]] static FORCEINLINE double TruncToDouble(double F) { return std::trunc(F); }
	// Despite the name, the double overload returns a double and loses no precision. It lets
	// templates call one name for both types.
	[[nodiscard]] static FORCEINLINE double TruncToFloat(double F) { return std::trunc(F); }

	// The floor has to come before the cast: -1.5 becomes -2, where the cast alone would give -1.
	[[nodiscard]] static FORCEINLINE int32 FloorToInt32(float F) { return int32(std::floor(F)); }
	[[nodiscard]] static FORCEINLINE int32 FloorToInt32(double F) { return int32(std::floor(F)); }
	[[nodiscard]] static FORCEINLINE int64 FloorToInt64(double F) { return int64(std::floor(F)); }
	[[nodiscard]] static FORCEINLINE int32 FloorToInt(float F) { return FloorToInt32(F); }
	[[nodiscard]] static FORCEINLINE int64 FloorToInt(double F) { return FloorToInt64(F); }
	[[nodiscard]] static FORCEINLINE float FloorToFloat(float F) { return std::floor(F); }
	[[nodiscard]] static FORCEINLINE double FloorToDouble(double F) { return std::floor(F); }
	[[nodiscard]] static FORCEINLINE double FloorToFloat(double F) { return std::floor(F); }

	[[nodiscard]] static FORCEINLINE int32 CeilToInt32(float F) { return int32(std::ceil(F)); }
	[[nodiscard]] static FORCEINLINE int32 CeilToInt32(double F) { return int32(std::ceil(F)); }
	[[nodiscard]] static FORCEINLINE int64 CeilToInt64(double F) { return int64(std::ceil(F)); }
	[[nodiscard]] static FORCEINLINE int32 CeilToInt(float F) { return CeilToInt32(F); }
	[[nodiscard]] static FORCEINLINE int64 CeilToInt(double F) { return CeilToInt64(F); }
	[[nodiscard]] static FORCEINLINE float CeilToFloat(float F) { return std::ceil(F); }
	[[nodiscard]] static FORCEINLINE double CeilToDouble(double F) { return std::ceil(F); }
	[[nodiscard]] static FORCEINLINE double CeilToFloat(double F) { return std::ceil(F); }

	// Halves round up (towards +infinity): -0.5 gives 0, 0.5 gives 1.
	[[nodiscard]] static FORCEINLINE int32 RoundToInt32(float F) { return FloorToInt32(F + 0.5f); }
	[[nodiscard]] static FORCEINLINE int32 RoundToInt32(double F) { return FloorToInt32(F + 0.5); }
	[[nodiscard]] static FORCEINLINE int64 RoundToInt64(double F) { return FloorToInt64(F + 0.5); }
	[[nodiscard]] static FORCEINLINE int32 RoundToInt(float F) { return RoundToInt32(F); }
	[[nodiscard]] static FORCEINLINE int64 RoundToInt(double F) { return RoundToInt64(F); }
	[[nodiscard]] static FORCEINLINE float RoundToFloat(float F) { return FloorToFloat(F + 0.5f); }
	[[nodiscard]] static FORCEINLINE double RoundToDouble(double F) { return FloorToDouble(F + 0.5); }
	[[nodiscard]] static FORCEINLINE double RoundToFloat(double F) { return FloorToDouble(F + 0.5); }

	// Uses the current floating-point rounding mode, which is to nearest even by default: 2.5
	// gives 2 and 3.5 gives 4. Code that changes the mode changes this result.
	[[nodiscard]] static FORCEINLINE float RoundHalfToEven(float F) { return std::nearbyint(F); }
	[[nodiscard]] static FORCEINLINE double RoundHalfToEven(double F) { return std::nearbyint(F); }
	// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3, where RoundToFloat would give -2
	// for the latter.
	[[nodiscard]] static FORCEINLINE float RoundHalfFromZero(float F) { return std::round(F); }
	[[nodiscard]] static FORCEINLINE double RoundHalfFromZero(double F) { return std::round(F); }
	// The helper accepts only values of zero or more, so a negative value is mirrored, rounded and
	// mirrored back: 2.5 gives 2 and -2.5 gives -2.
	[[nodiscard]] static FORCEINLINE float RoundHalfToZero(float F) { return F < 0.f ? -RoundHalfDownPositive(-F) : RoundHalfDownPositive(F); }
	[[nodiscard]] static FORCEINLINE double RoundHalfToZero(double F) { return F < 0.0 ? -RoundHalfDownPositive(-F) : RoundHalfDownPositive(F); }
	// Any fraction moves the value outwards, not just a half: 1.1 gives 2 and -1.1 gives -2.
	[[nodiscard]] static FORCEINLINE float RoundFromZero(float F) { return F < 0.f ? std::floor(F) : std::ceil(F); }
	[[nodiscard]] static FORCEINLINE double RoundFromZero(double F) { return F < 0.0 ? std::floor(F) : std::ceil(F); }
	[[nodiscard]] static FORCEINLINE float RoundToZero(float F) { return std::trunc(F); }
	[[nodiscard]] static FORCEINLINE double RoundToZero(double F) { return std::trunc(F); }
	[[nodiscard]] static FORCEINLINE float RoundToNegativeInfinity(float F) { return std::floor(F); }
	[[nodiscard]] static FORCEINLINE double RoundToNegativeInfinity(double F) { return std::floor(F); }
	[[nodiscard]] static FORCEINLINE float RoundToPositiveInfinity(float F) { return std::ceil(F); }
	[[nodiscard]] static FORCEINLINE double RoundToPositiveInfinity(double F) { return std::ceil(F); }

	// The fractional part with the sign of the value (-1.25 gives -0.25).
	[[nodiscard]] static FORCEINLINE float Fractional(float Value) { return Value - TruncToFloat(Value); }
	[[nodiscard]] static FORCEINLINE double Fractional(double Value) { return Value - TruncToDouble(Value); }
	// The distance above the floor, always in [0, 1) (-1.25 gives 0.75).
	[[nodiscard]] static FORCEINLINE float Frac(float Value) { return Value - FloorToFloat(Value); }
	[[nodiscard]] static FORCEINLINE double Frac(double Value) { return Value - FloorToDouble(Value); }

	// Returns the fraction and writes the whole part through the pointer, which must be valid.
	// Both parts carry the sign of the input: -1.25 splits into -0.25 and -1.
	[[nodiscard]] static FORCEINLINE float Modf(const float InValue, float* OutIntPart) { return std::modf(InValue, OutIntPart); }
	[[nodiscard]] static FORCEINLINE double Modf(const double InValue, double* OutIntPart) { return std::modf(InValue, OutIntPart); }

	// A divisor too close to zero gives 0 instead of a NaN.
	[[nodiscard]] static float Fmod(float X, float Y);
	[[nodiscard]] static double Fmod(double X, double Y);

	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static FORCEINLINE auto Fmod(T X, U Y)
	{
		using R = std::conditional_t<std::is_same_v<T, double> || std::is_same_v<U, double>, double, float>;
		// Unlike the mixed Atan2 and Pow, this goes to double only when one argument is already a
		// double. An integer paired with a float is converted to float, which can round integers
		// above 2^24.
		return Fmod(R(X), R(Y));
	}

	// ---- Powers, roots, transcendental functions --------------------------------------

	[[nodiscard]] static FORCEINLINE float Sqrt(float Value) { return std::sqrt(Value); }
	[[nodiscard]] static FORCEINLINE double Sqrt(double Value) { return std::sqrt(Value); }
	// Does not test its argument: zero gives infinity and a negative value gives NaN, so callers
	// that normalise must check the length first.
	[[nodiscard]] static FORCEINLINE float InvSqrt(float Value) { return 1.0f / std::sqrt(Value); }
	[[nodiscard]] static FORCEINLINE double InvSqrt(double Value) { return 1.0 / std::sqrt(Value); }
	// Forwards to InvSqrt, so it has the same precision and cost.
	[[nodiscard]] static FORCEINLINE float InvSqrtEst(float Value) { return InvSqrt(Value); }
	[[nodiscard]] static FORCEINLINE double InvSqrtEst(double Value) { return InvSqrt(Value); }
	[[nodiscard]] static FORCEINLINE float Pow(float A, float B) { return std::pow(A, B); }
	[[nodiscard]] static FORCEINLINE double Pow(double A, double B) { return std::pow(A, B); }
	[[nodiscard]] static FORCEINLINE float Exp(float Value) { return std::exp(Value); }
	[[nodiscard]] static FORCEINLINE double Exp(double Value) { return std::exp(Value); }
	[[nodiscard]] static FORCEINLINE float Exp2(float Value) { return std::exp2(Value); }
	[[nodiscard]] static FORCEINLINE double Exp2(double Value) { return std::exp2(Value); }
	[[nodiscard]] static FORCEINLINE float Loge(float Value) { return std::log(Value); }
	[[nodiscard]] static FORCEINLINE double Loge(double Value) { return std::log(Value); }
	// Change of base: ln(8) / ln(2) is 3 up to rounding, so do not compare the result exactly.
	// Base must be positive and not 1, as ln(1) is 0 and would be the divisor.
	[[nodiscard]] static FORCEINLINE float LogX(float Base, float Value) { return Loge(Value) / Loge(Base); }
	[[nodiscard]] static FORCEINLINE double LogX(double Base, double Value) { return Loge(Value) / Loge(Base); }
	[[nodiscard]] static FORCEINLINE float Log2(float Value) { return std::log2(Value); }
	[[nodiscard]] static FORCEINLINE double Log2(double Value) { return std::log2(Value); }

	[[nodiscard]] static FORCEINLINE float Sin(float Value) { return std::sin(Value); }
	[[nodiscard]] static FORCEINLINE double Sin(double Value) { return std::sin(Value); }
	[[nodiscard]] static FORCEINLINE float Cos(float Value) { return std::cos(Value); }
	[[nodiscard]] static FORCEINLINE double Cos(double Value) { return std::cos(Value); }
	[[nodiscard]] static FORCEINLINE float Tan(float Value) { return std::tan(Value); }
	[[nodiscard]] static FORCEINLINE double Tan(double Value) { return std::tan(Value); }
	[[nodiscard]] static FORCEINLINE float Atan(float Value) { return std::atan(Value); }
	[[nodiscard]] static FORCEINLINE double Atan(double Value) { return std::atan(Value); }
	// Y comes first. The signs of both arguments select the quadrant, so the result covers -PI to
	// PI, which Atan(Y / X) cannot do.
	[[nodiscard]] static FORCEINLINE float Atan2(float Y, float X) { return std::atan2(Y, X); }
	[[nodiscard]] static FORCEINLINE double Atan2(double Y, double X) { return std::atan2(Y, X); }
	// Out-of-range arguments are clamped to [-1, 1] so rounding noise never yields a NaN.
	[[nodiscard]] static FORCEINLINE float Asin(float Value) { return std::asin(Clamp(Value, -1.f, 1.f)); }
	[[nodiscard]] static FORCEINLINE double Asin(double Value) { return std::asin(Clamp(Value, -1.0, 1.0)); }
	[[nodiscard]] static FORCEINLINE float Acos(float Value) { return std::acos(Clamp(Value, -1.f, 1.f)); }
	[[nodiscard]] static FORCEINLINE double Acos(double Value) { return std::acos(Clamp(Value, -1.0, 1.0)); }
	[[nodiscard]] static FORCEINLINE float FastAsin(float Value) { return Asin(Value); }
	[[nodiscard]] static FORCEINLINE double FastAsin(double Value) { return Asin(Value); }
	[[nodiscard]] static FORCEINLINE float Sinh(float Value) { return std::sinh(Value); }
	[[nodiscard]] static FORCEINLINE double Sinh(double Value) { return std::sinh(Value); }

	// Both pointers are written without a test and must be valid.
	template <typename T>
		requires std::is_floating_point_v<T>
	static FORCEINLINE void SinCos(T* ScalarSin, T* ScalarCos, T Value)
	{
		*ScalarSin = std::sin(Value);
		*ScalarCos = std::cos(Value);
	}

	template <typename T, typename U>
		requires(std::is_floating_point_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	static FORCEINLINE void SinCos(T* ScalarSin, T* ScalarCos, U Value)
	{
		// The output type decides the precision, so a double angle is narrowed to float when the
		// outputs are floats. With the angle converted, only the same-type overload matches.
		SinCos<T>(ScalarSin, ScalarCos, T(Value));
	}

	// Integer arguments of the float functions go through double.
	template <typename T>
		requires std::is_integral_v<T>
	[[nodiscard]] static FORCEINLINE double Sqrt(T Value) { return Sqrt(double(Value)); }
	// Without these integer overloads a call such as Loge(2) would be ambiguous, because an int
	// converts equally well to float and to double.
	template <typename T>
		requires std::is_integral_v<T>
	[[nodiscard]] static FORCEINLINE double Loge(T Value) { return Loge(double(Value)); }
	template <typename T>
		requires std::is_integral_v<T>
	[[nodiscard]] static FORCEINLINE double Sin(T Value) { return Sin(double(Value)); }
	template <typename T>
		requires std::is_integral_v<T>
	[[nodiscard]] static FORCEINLINE double Cos(T Value) { return Cos(double(Value)); }
	template <typename T>
		requires std::is_integral_v<T>
	[[nodiscard]] static FORCEINLINE double Exp(T Value) { return Exp(double(Value)); }

	// Mixed argument types meet in the wider floating-point type.
	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static FORCEINLINE auto Atan2(T Y, U X)
	{
		using R = std::conditional_t<std::is_same_v<T, double> || std::is_same_v<U, double> || std::is_integral_v<T> || std::is_integral_v<U>, double, float>;
		// An integer argument selects double, which holds every 32-bit integer exactly. With both
		// arguments converted, the call lands on the plain overload.
		return Atan2(R(Y), R(X));
	}

	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static FORCEINLINE auto Pow(T A, U B)
	{
		using R = std::conditional_t<std::is_same_v<T, double> || std::is_same_v<U, double> || std::is_integral_v<T> || std::is_integral_v<U>, double, float>;
		return Pow(R(A), R(B));
	}

	// The result type is whatever multiplying by a float yields, so an int gives a float, and a
	// type with its own operator* for float works as well.
	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE auto RadiansToDegrees(T const& RadVal) -> decltype(RadVal * (180.f / UE_PI))
	{
		return RadVal * (180.f / UE_PI);
	}

	// For a double argument this non-template overload is preferred to the template, so the factor
	// is computed from the double constant and not from the rounded float one.
	[[nodiscard]] static constexpr FORCEINLINE double RadiansToDegrees(double const& RadVal)
	{
		return RadVal * (180.0 / UE_DOUBLE_PI);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE auto DegreesToRadians(T const& DegVal) -> decltype(DegVal * (UE_PI / 180.f))
	{
		return DegVal * (UE_PI / 180.f);
	}

	// Takes double arguments away from the template for the same reason as RadiansToDegrees.
	[[nodiscard]] static constexpr FORCEINLINE double DegreesToRadians(double const& DegVal)
	{
		return DegVal * (UE_DOUBLE_PI / 180.0);
	}

	// Maps an angle in radians to (-PI, PI].
	template <typename T>
	[[nodiscard]] static T UnwindRadians(T A)
	{
		// Takes one step per full turn, so the cost grows with the size of the angle. The input
		// must be finite, since subtracting a turn from infinity never brings it into range.
		while (A > T(UE_DOUBLE_PI))
		{
			A -= T(UE_DOUBLE_TWO_PI);
		}
		while (A < T(-UE_DOUBLE_PI))
		{
			A += T(UE_DOUBLE_TWO_PI);
		}
		return A;
	}

	// Maps an angle in degrees to (-180, 180].
	template <typename T>
	[[nodiscard]] static T UnwindDegrees(T A)
	{
		// Takes off one turn at a time: 540 becomes 180 and 725 becomes 5 after two steps. As in
		// UnwindRadians, the input must be finite.
		while (A > T(180))
		{
			A -= T(360);
		}
		while (A < T(-180))
		{
			A += T(360);
		}
		return A;
	}

	// The signed short way from A1 to A2: from 350 to 10 the difference of -340 unwinds to 20, and
	// from 10 to 350 it is -20.
	template <typename T>
	[[nodiscard]] static T FindDeltaAngleDegrees(T A1, T A2)
	{
		return UnwindDegrees(A2 - A1);
	}

	template <typename T>
	[[nodiscard]] static T FindDeltaAngleRadians(T A1, T A2)
	{
		return UnwindRadians(A2 - A1);
	}

	// ---- Floating-point classification and comparison ---------------------------------

	[[nodiscard]] static FORCEINLINE bool IsNaN(float A) { return std::isnan(A); }
	[[nodiscard]] static FORCEINLINE bool IsNaN(double A) { return std::isnan(A); }
	[[nodiscard]] static FORCEINLINE bool IsFinite(float A) { return std::isfinite(A); }
	[[nodiscard]] static FORCEINLINE bool IsFinite(double A) { return std::isfinite(A); }
	// Reads the sign bit, which tells -0.0 from 0.0 where a comparison with zero cannot.
	[[nodiscard]] static FORCEINLINE bool IsNegativeOrNegativeZero(float A) { return std::signbit(A); }
	[[nodiscard]] static FORCEINLINE bool IsNegativeOrNegativeZero(double A) { return std::signbit(A); }

	template <typename T>
	[[nodiscard]] static FORCEINLINE bool IsNearlyEqual(T A, T B, T ErrorTolerance = T(UE_SMALL_NUMBER))
	{
		// The tolerance is absolute and inclusive. The default of 1e-8 is smaller than the gap
		// between neighbouring floats near 1, so for floats of that size or larger it amounts to
		// exact equality; pass a tolerance that fits the magnitude. NaN is not nearly equal to
		// anything.
		return Abs<T>(A - B) <= ErrorTolerance;
	}

	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static FORCEINLINE bool IsNearlyEqual(T A, U B)
	{
		using R = std::common_type_t<T, U, float>;
		// Adding float to the common type makes two different integer types compare in floating
		// point, where the fractional default tolerance is not cut to 0.
		return IsNearlyEqual<R>(R(A), R(B));
	}

	template <typename T, typename U, typename V>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && std::is_arithmetic_v<V> &&
			!(std::is_same_v<T, U> && std::is_same_v<T, V>))
	[[nodiscard]] static FORCEINLINE bool IsNearlyEqual(T A, U B, V ErrorTolerance)
	{
		using R = std::common_type_t<T, U, V, float>;
		// The tolerance takes part in choosing the type, so a double tolerance moves the whole
		// comparison to double.
		return IsNearlyEqual<R>(R(A), R(B), R(ErrorTolerance));
	}

	template <typename T>
	[[nodiscard]] static FORCEINLINE bool IsNearlyZero(T Value, T ErrorTolerance = T(UE_SMALL_NUMBER))
	{
		return Abs<T>(Value) <= ErrorTolerance;
	}

	template <typename T, typename U>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && !std::is_same_v<T, U>)
	[[nodiscard]] static FORCEINLINE bool IsNearlyZero(T Value, U ErrorTolerance)
	{
		using R = std::common_type_t<T, U, float>;
		return IsNearlyZero<R>(R(Value), R(ErrorTolerance));
	}

	// ---- Integer helpers ---------------------------------------------------------------

	// Zero counts as a power of two, as in the engine.
	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE bool IsPowerOfTwo(T Value)
	{
		// Subtracting 1 flips the lowest set bit and the zeros below it, so nothing overlaps only
		// if that was the sole bit: 8 & 7 is 0, but 6 & 5 is 4.
		return (Value & (Value - 1)) == T(0);
	}

	// Zero is valid input and gives the full width, 32 here and 64 in the 64-bit version. The
	// trailing-zero counts behave alike.
	[[nodiscard]] static constexpr FORCEINLINE uint32 CountLeadingZeros(uint32 Value) { return uint32(std::countl_zero(Value)); }
	[[nodiscard]] static constexpr FORCEINLINE uint64 CountLeadingZeros64(uint64 Value) { return uint64(std::countl_zero(Value)); }
	[[nodiscard]] static constexpr FORCEINLINE uint32 CountTrailingZeros(uint32 Value) { return uint32(std::countr_zero(Value)); }
	[[nodiscard]] static constexpr FORCEINLINE uint64 CountTrailingZeros64(uint64 Value) { return uint64(std::countr_zero(Value)); }
	// A negative int32 is sign-extended on its way to uint64, so -1 counts 64 bits and not 32.
	// Cast to uint32 first to count only the low half.
	[[nodiscard]] static constexpr FORCEINLINE int32 CountBits(uint64 Bits) { return std::popcount(Bits); }

	// Floor of log2; 0 for 0.
	[[nodiscard]] static constexpr FORCEINLINE uint32 FloorLog2(uint32 Value) { return Value == 0 ? 0 : 31 - CountLeadingZeros(Value); }
	// Zero needs its own case because 63 - 64 would wrap around. For 10 there are 60 leading
	// zeros, which gives 3.
	[[nodiscard]] static constexpr FORCEINLINE uint64 FloorLog2_64(uint64 Value) { return Value == 0 ? 0 : 63 - CountLeadingZeros64(Value); }
	// Ceiling of log2; 0 for 0 and 1.
	[[nodiscard]] static constexpr FORCEINLINE uint32 CeilLogTwo(uint32 Arg) { return Arg <= 1 ? 0 : 32 - CountLeadingZeros(Arg - 1); }
	// Subtracting 1 first keeps exact powers in place: 8 looks at 7 and gives 3, while 9 looks at
	// 8 and gives 4. The early exit stops 0 - 1 from wrapping to the largest value.
	[[nodiscard]] static constexpr FORCEINLINE uint64 CeilLogTwo64(uint64 Arg) { return Arg <= 1 ? 0 : 64 - CountLeadingZeros64(Arg - 1); }
	// 1 for 0 and 1; values above 2^31 (2^63) have no 32-bit (64-bit) answer and give 0.
	[[nodiscard]] static constexpr FORCEINLINE uint32 RoundUpToPowerOfTwo(uint32 Arg) { return CeilLogTwo(Arg) >= 32 ? 0 : uint32(1) << CeilLogTwo(Arg); }
	// The exponent is tested first because shifting by the full width of the type is undefined.
	// For 5 the exponent is 3 and the result 8.
	[[nodiscard]] static constexpr FORCEINLINE uint64 RoundUpToPowerOfTwo64(uint64 Arg) { return CeilLogTwo64(Arg) >= 64 ? 0 : uint64(1) << CeilLogTwo64(Arg); }

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T DivideAndRoundUp(T Dividend, T Divisor)
	{
		// Adding Divisor - 1 lifts any remainder into the next multiple: 7 / 3 becomes 9 / 3 = 3,
		// while 6 / 3 becomes 8 / 3 = 2. This needs a dividend of zero or more, a positive divisor
		// and a sum that does not overflow.
		return (Dividend + Divisor - 1) / Divisor;
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T DivideAndRoundDown(T Dividend, T Divisor)
	{
		return Dividend / Divisor;
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T DivideAndRoundNearest(T Dividend, T Divisor)
	{
		if constexpr (std::is_unsigned_v<T>)
		{
			// Adding half the divisor first turns truncation into rounding: 7 / 4 becomes 9 / 4 =
			// 2, and 5 / 4 becomes 7 / 4 = 1. The sum must fit in T.
			return (Dividend + Divisor / 2) / Divisor;
		}
		else
		{
			return (Dividend >= 0) ? (Dividend + Divisor / 2) / Divisor : (Dividend - Divisor / 2 + 1) / Divisor;
		}
	}

	// ---- Interpolation -----------------------------------------------------------------

	template <typename T, typename U>
	[[nodiscard]] static constexpr FORCEINLINE T Lerp(const T& A, const T& B, const U& Alpha)
	{
		// Alpha is not clamped, so values outside [0, 1] extrapolate. At Alpha 1 the result can
		// miss B through rounding: in float, going from 1e8 to 1 gives 0, because B - A rounds to
		// -1e8.
		return T(A + Alpha * (B - A));
	}

	template <typename T, typename U>
	[[nodiscard]] static constexpr FORCEINLINE T LerpStable(const T& A, const T& B, U Alpha)
	{
		// Weights each end separately, so finite inputs give exactly A at 0 and exactly B at 1, at
		// the cost of a second multiplication.
		return T((A * (U(1) - Alpha)) + (B * Alpha));
	}

	template <typename T, typename U>
	[[nodiscard]] static constexpr FORCEINLINE T BiLerp(const T& P00, const T& P10, const T& P01, const T& P11, const U& FracX, const U& FracY)
	{
		// Blends along X on both Y edges and then between the two results. The first digit of a
		// corner name is its X side and the second its Y side, so P10 belongs to FracX 1 and FracY
		// 0.
		return Lerp(Lerp(P00, P10, FracX), Lerp(P01, P11, FracX), FracY);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE auto GetRangePct(T MinValue, T MaxValue, T Value)
	{
		const T Divisor = MaxValue - MinValue;
		// A range with almost no width would divide by about zero, so it acts as a step at
		// MaxValue: for the range 5 to 5, a value of 5 gives 1 and 4 gives 0.
		if (IsNearlyZero(Divisor))
		{
			return (Value >= MaxValue) ? T(1) : T(0);
		}
		// Not clamped, and it also works for a descending range: from 10 to 0, the value 2.5 gives
		// -7.5 / -10 = 0.75.
		return (Value - MinValue) / Divisor;
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T GetRangePct(const UE::Math::TVector2<T>& Range, T Value)
	{
		return GetRangePct(Range.X, Range.Y, Value);
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T GetRangeValue(const UE::Math::TVector2<T>& Range, T Pct)
	{
		return Lerp<T>(Range.X, Range.Y, Pct);
	}

	template <typename T, typename U>
	[[nodiscard]] static constexpr FORCEINLINE T GetMappedRangeValueClamped(const UE::Math::TVector2<T>& InputRange, const UE::Math::TVector2<T>& OutputRange, const U Value)
	{
		// Clamping the percentage rather than the output keeps this right for descending output
		// ranges too. Mapping 15 from (0, 10) to (100, 200) gives 1.5, which is cut to 1 and
		// yields 200.
		const T ClampedPct = Clamp<T>(GetRangePct(InputRange, T(Value)), T(0), T(1));
		return GetRangeValue(OutputRange, ClampedPct);
	}

	template <typename T, typename U>
	[[nodiscard]] static constexpr FORCEINLINE T GetMappedRangeValueUnclamped(const UE::Math::TVector2<T>& InputRange, const UE::Math::TVector2<T>& OutputRange, const U Value)
	{
		// Continues the line past both ends: 15 mapped from (0, 10) to (100, 200) gives 250.
		return GetRangeValue(OutputRange, GetRangePct(InputRange, T(Value)));
	}

	template <typename T>
	[[nodiscard]] static constexpr FORCEINLINE T SmoothStep(T A, T B, T X)
	{
		if (X < A)
		{
			return T(0);
		}
		// Together with the test above, this covers every ordered X when A equals B, so the
		// division below never sees a zero width in that case.
		if (X >= B)
		{
			return T(1);
		}
		const T InterpFraction = (X - A) / (B - A);
		// The cubic 3t^2 - 2t^3 has zero slope at both ends, so it joins the flat parts smoothly.
		// A quarter of the way in gives 0.0625 * 2.5 = 0.15625.
		return InterpFraction * InterpFraction * (T(3) - T(2) * InterpFraction);
	}

	template <typename T, typename U>
	[[nodiscard]] static FORCEINLINE T InterpEaseIn(const T& A, const T& B, U Alpha, double Exp)
	{
		// An exponent above 1 makes the start slow: Alpha 0.5 with Exp 2 becomes 0.25. A negative
		// Alpha with a fractional exponent gives NaN.
		const U ModifiedAlpha = U(std::pow(double(Alpha), Exp));
		return Lerp<T>(A, B, ModifiedAlpha);
	}

	template <typename T, typename U>
	[[nodiscard]] static FORCEINLINE T InterpEaseOut(const T& A, const T& B, U Alpha, double Exp)
	{
		// The ease-in curve turned around, so the slow part is at the end: Alpha 0.5 with Exp 2
		// becomes 0.75.
		const U ModifiedAlpha = U(1) - U(std::pow(double(U(1) - Alpha), Exp));
		return Lerp<T>(A, B, ModifiedAlpha);
	}

	template <typename T, typename U>
	[[nodiscard]] static FORCEINLINE T InterpEaseInOut(const T& A, const T& B, U Alpha, double Exp)
	{
		// Each half of Alpha is stretched to 0..1, eased and squeezed back into its half of the
		// output. With Exp 2, 0.25 gives 0.125 and 0.75 gives 0.875, and the two halves meet at
		// 0.5.
		const U EasedAlpha = (Alpha < U(0.5))
			? InterpEaseIn<U, U>(U(0), U(1), Alpha * U(2), Exp) * U(0.5)
			: InterpEaseOut<U, U>(U(0), U(1), Alpha * U(2) - U(1), Exp) * U(0.5) + U(0.5);
		return Lerp<T>(A, B, EasedAlpha);
	}

	// Moves Current towards Target at a speed proportional to the remaining distance.
	template <typename T>
	[[nodiscard]] static T FInterpTo(T Current, T Target, T DeltaTime, T InterpSpeed)
	{
		// A speed of zero or less means jump to the target, not stand still.
		if (InterpSpeed <= T(0))
		{
			return Target;
		}
		const T Dist = Target - Current;
		// Ends the approach once the distance is below about 1e-4; otherwise the shrinking steps
		// would keep closing in without a defined arrival.
		if (Square(Dist) < T(UE_SMALL_NUMBER))
		{
			return Target;
		}
		// Capping the factor at 1 prevents overshoot on a long frame. From 0 to 10 at speed 5, a
		// DeltaTime of 0.1 moves 5, and anything from 0.2 up lands on the target.
		const T DeltaMove = Dist * Clamp<T>(DeltaTime * InterpSpeed, T(0), T(1));
		return Current + DeltaMove;
	}

	template <typename T>
	[[nodiscard]] static T FInterpConstantTo(T Current, T Target, T DeltaTime, T InterpSpeed)
	{
		const T Dist = Target - Current;
		if (Square(Dist) < T(UE_SMALL_NUMBER))
		{
			return Target;
		}
		// The step does not depend on the distance: speed 20 and DeltaTime 0.1 move at most 2.
		// Unlike in FInterpTo, a speed of zero stays put. The step must not be negative, as it
		// forms both limits of the clamp.
		const T Step = InterpSpeed * DeltaTime;
		return Current + Clamp<T>(Dist, -Step, Step);
	}

	// ---- Snapping ----------------------------------------------------------------------

	template <typename T>
	[[nodiscard]] static FORCEINLINE T GridSnap(T Location, T Grid)
	{
		// Adding half a cell before the floor picks the nearest grid line, with halves going up:
		// on a grid of 5, 7 gives 5, 7.5 gives 10 and -7.5 gives -5. A zero grid means no snapping
		// and avoids the division.
		return (Grid == T(0)) ? Location : (FloorToFloat((Location + T(0.5) * Grid) / Grid) * Grid);
	}

	// ---- Process random numbers --------------------------------------------------------

	// One generator for the whole process, safe to call from any thread.
	static void RandInit(int32 Seed);
	// Uniform in [0, RAND_MAX].
	[[nodiscard]] static int32 Rand();
	// Uniform in [0, 1).
	[[nodiscard]] static float FRand();
	// Uses the lowest bit of one Rand draw, so it also advances the process-wide sequence.
	[[nodiscard]] static bool RandBool() { return Rand() & 1; }

	// A second generator whose sequence depends only on SRandInit's seed.
	static void SRandInit(int32 Seed);
	[[nodiscard]] static float SRand();

	// An integer in [0, A), 0 when A is not positive.
	[[nodiscard]] static int32 RandHelper(int32 A)
	{
		// The Min holds the result at A - 1 whatever the float product rounds to, so it can index
		// an array of A elements. An empty array still needs its own check, because A = 0 returns
		// 0.
		return A > 0 ? Min(TruncToInt(FRand() * float(A)), A - 1) : 0;
	}

	[[nodiscard]] static int64 RandHelper64(int64 A)
	{
		// Multiplies in double so that a large A is not first rounded to the 24 significant bits
		// of a float.
		return A > 0 ? Min<int64>(TruncToInt(double(FRand()) * double(A)), A - 1) : 0;
	}

	// Inclusive on both ends.
	[[nodiscard]] static int32 RandRange(int32 MinValue, int32 MaxValue)
	{
		// The + 1 makes MaxValue reachable: 3 to 7 is a range of 5, so offsets 0 to 4 are added to
		// 3. If MaxValue is below MinValue the range is not positive and MinValue is returned. The
		// span including the + 1 must fit in int32.
		const int32 Range = (MaxValue - MinValue) + 1;
		return MinValue + RandHelper(Range);
	}

	[[nodiscard]] static int64 RandRange(int64 MinValue, int64 MaxValue)
	{
		// The same steps in 64 bits, with the same need for the span to fit.
		const int64 Range = (MaxValue - MinValue) + 1;
		return MinValue + RandHelper64(Range);
	}

	// The argument type changes the meaning: RandRange(1, 2) returns the integer 1 or 2, while
	// RandRange(1.f, 2.f) returns any fraction between them.
	[[nodiscard]] static float RandRange(float InMin, float InMax) { return FRandRange(InMin, InMax); }
	[[nodiscard]] static double RandRange(double InMin, double InMax) { return FRandRange(InMin, InMax); }
	// FRand stays below 1, but rounding of the sum can still produce InMax: from 16777216 to
	// 16777218 the floats are 2 apart, so a draw near 1 lands on the upper end.
	[[nodiscard]] static float FRandRange(float InMin, float InMax) { return InMin + (InMax - InMin) * FRand(); }
	// The draw is still a float widened to double, so the results are no finer than FRand's own
	// steps spread over the range.
	[[nodiscard]] static double FRandRange(double InMin, double InMax) { return InMin + (InMax - InMin) * double(FRand()); }

	// A uniformly distributed unit vector.
	[[nodiscard]] static FVector VRand();

	// The point of triangle A, B, C nearest to Point, found by the region around the triangle
	// that Point falls in (a vertex, an edge, or the face).
	[[nodiscard]] static FVector ClosestPointOnTriangleToPoint(const FVector& Point, const FVector& A, const FVector& B, const FVector& C);
	[[nodiscard]] static FVector3f ClosestPointOnTriangleToPoint(const FVector3f& Point, const FVector3f& A, const FVector3f& B, const FVector3f& C);

private:
	template <typename T>
	static FORCEINLINE T RoundHalfDownPositive(T F)
	{
		const T Integer = std::floor(F);
		// Needs F to be zero or more. The strict comparison leaves an exact half at the lower
		// integer: 2.5 gives 2 and 2.75 gives 3.
		return (F - Integer) > T(0.5) ? Integer + T(1) : Integer;
	}
};

// Works with the distance from the middle of the allowed arc instead of comparing angles directly,
// so an arc that crosses the 180 seam is handled. For 170 to -170 the half width is 10 and the
// centre 180; an input of -175 is 5 from the centre and is kept, while 150 is -30 away and becomes
// 170.
template <typename T>
constexpr FORCEINLINE T FMath::ClampAngle(T AngleDegrees, T MinAngleDegrees, T MaxAngleDegrees)
{
	const T MaxDelta = UnwindDegrees(MaxAngleDegrees - MinAngleDegrees) * T(0.5);
	const T RangeCenter = UnwindDegrees(MinAngleDegrees + MaxDelta);
	// Unwinding the difference gives the signed short way from the centre, so its sign tells which
	// end of the arc is nearer.
	const T DeltaFromCenter = UnwindDegrees(AngleDegrees - RangeCenter);
	if (DeltaFromCenter > MaxDelta)
	{
		return UnwindDegrees(RangeCenter + MaxDelta);
	}
	if (DeltaFromCenter < -MaxDelta)
	{
		return UnwindDegrees(RangeCenter - MaxDelta);
	}
	// An angle inside the arc is still normalised, so 370 comes back as 10 when the arc contains
	// it.
	return UnwindDegrees(AngleDegrees);
}
