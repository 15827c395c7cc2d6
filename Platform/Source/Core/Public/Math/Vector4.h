/*
 * Defines a four-component vector that serves both as a homogeneous 3D point or direction and as
 * four plain numbers. The arithmetic operators, Dot4, Size and the equality tests use all four
 * components, while the methods with a 3 in their name, the cross product, GetSafeNormal and the
 * orientation conversions take their input from X, Y and Z. Which group a method belongs to
 * decides whether a stray W affects its result. The orientation conversions build a TVector from
 * X, Y and Z and leave the work to it.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// The 16-byte alignment makes a float vector fill exactly one 16-byte block and a double
	// vector two. The four components must stay first, adjacent and in this order for the index
	// accessors.
	template <typename T>
	struct alignas(16) TVector4
	{
		static_assert(std::is_floating_point_v<T>, "TVector4 holds float or double");

		using FReal = T;

		T X = 0;
		T Y = 0;
		T Z = 0;
		T W = 1;

		// W defaults to 1, so a 3D point becomes a homogeneous position.
		constexpr TVector4() = default;
		// A single number sets X alone: TVector4(3) is (3, 0, 0, 1), whereas TVector2(3) fills
		// both of its components.
		explicit constexpr TVector4(T InX, T InY = 0, T InZ = 0, T InW = 1) : X(InX), Y(InY), Z(InZ), W(InW) {}
		// Not explicit, so a TVector passed where a TVector4 is expected silently becomes a
		// position with W 1. A direction needs the next constructor with W 0.
		constexpr TVector4(const TVector<T>& InVector) : X(InVector.X), Y(InVector.Y), Z(InVector.Z), W(1) {}
		constexpr TVector4(const TVector<T>& InVector, T InW) : X(InVector.X), Y(InVector.Y), Z(InVector.Z), W(InW) {}
		explicit constexpr TVector4(TVector2<T> InXY, TVector2<T> InZW) : X(InXY.X), Y(InXY.Y), Z(InZW.X), W(InZW.Y) {}
		// A template so that the colour's members are looked up only on use, when its type must be
		// complete; the constraint admits FLinearColor alone.
		template <typename ColorType>
			requires std::is_same_v<ColorType, FLinearColor>
		explicit TVector4(const ColorType& InColor) : X(T(InColor.R)), Y(T(InColor.G)), Z(T(InColor.B)), W(T(InColor.A))
		{
		}

		// Gives (0, 0, 0, 0), unlike the default constructor, whose W is 1. The ENoInit form below
		// keeps the member initialisers and so gives (0, 0, 0, 1).
		explicit constexpr TVector4(EForceInit) : W(0) {}
		explicit constexpr TVector4(ENoInit) {}
		template <typename IntType>
		explicit constexpr TVector4(const TIntVector4<IntType>& InVector) : X(T(InVector.X)), Y(T(InVector.Y)), Z(T(InVector.Z)), W(T(InVector.W))
		{
		}

		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TVector4(const TVector4<FArg>& From) : X(T(From.X)), Y(T(From.Y)), Z(T(From.Z)), W(T(From.W))
		{
		}

		[[nodiscard]] static constexpr TVector4 Zero() { return TVector4(0, 0, 0, 0); }
		[[nodiscard]] static constexpr TVector4 One() { return TVector4(1, 1, 1, 1); }

		// There is no range check: Index must be 0 to 3, for X, Y, Z and W in turn.
		[[nodiscard]] T& operator[](int32 Index) { return (&X)[Index]; }
		[[nodiscard]] T operator[](int32 Index) const { return (&X)[Index]; }
		[[nodiscard]] T& Component(int32 Index) { return (&X)[Index]; }
		[[nodiscard]] T Component(int32 Index) const { return (&X)[Index]; }

		void Set(T InX, T InY, T InZ, T InW) { X = InX; Y = InY; Z = InZ; W = InW; }

		[[nodiscard]] constexpr TVector4 operator-() const { return TVector4(-X, -Y, -Z, -W); }
		[[nodiscard]] constexpr TVector4 operator+(const TVector4& V) const { return TVector4(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
		// W takes part, which suits homogeneous use: the difference of two points with W 1 has W
		// 0, a direction.
		[[nodiscard]] constexpr TVector4 operator-(const TVector4& V) const { return TVector4(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
		[[nodiscard]] constexpr TVector4 operator*(const TVector4& V) const { return TVector4(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
		[[nodiscard]] constexpr TVector4 operator/(const TVector4& V) const { return TVector4(X / V.X, Y / V.Y, Z / V.Z, W / V.W); }

		// W is scaled too: (1, 2, 3, 1) * 2 is (2, 4, 6, 2), which still stands for the same point
		// after division by W. To scale a position, scale its X, Y and Z alone.
		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector4 operator*(FArg Scale) const { return TVector4(X * T(Scale), Y * T(Scale), Z * T(Scale), W * T(Scale)); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector4 operator/(FArg Scale) const
		{
			// Multiplying by one reciprocal can round differently from the component-wise
			// operator/.
			const T RScale = T(1) / T(Scale);
			return TVector4(X * RScale, Y * RScale, Z * RScale, W * RScale);
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] friend constexpr TVector4 operator*(FArg Scale, const TVector4& V) { return V * Scale; }

		constexpr TVector4& operator+=(const TVector4& V) { X += V.X; Y += V.Y; Z += V.Z; W += V.W; return *this; }
		constexpr TVector4& operator-=(const TVector4& V) { X -= V.X; Y -= V.Y; Z -= V.Z; W -= V.W; return *this; }
		constexpr TVector4& operator*=(const TVector4& V) { X *= V.X; Y *= V.Y; Z *= V.Z; W *= V.W; return *this; }
		constexpr TVector4& operator/=(const TVector4& V) { X /= V.X; Y /= V.Y; Z /= V.Z; W /= V.W; return *this; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TVector4& operator*=(FArg S) { X *= T(S); Y *= T(S); Z *= T(S); W *= T(S); return *this; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TVector4& operator/=(FArg S)
		{
			const T RV = T(1) / T(S);
			X *= RV; Y *= RV; Z *= RV; W *= RV;
			return *this;
		}

		// The 3D cross product; W of the result is 0.
		[[nodiscard]] constexpr TVector4 operator^(const TVector4& V) const
		{
			// For (1, 0, 0) and (0, 1, 0) only the Z term is non-zero, 1 * 1 - 0 * 0, so X ^ Y
			// gives +Z.
			return TVector4(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X, 0);
		}

		[[nodiscard]] friend constexpr T Dot3(const TVector4& V1, const TVector4& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z; }
		[[nodiscard]] friend constexpr T Dot4(const TVector4& V1, const TVector4& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z + V1.W * V2.W; }

		[[nodiscard]] constexpr bool operator==(const TVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
		[[nodiscard]] constexpr bool operator!=(const TVector4& V) const { return !(*this == V); }

		[[nodiscard]] bool Equals(const TVector4& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance && FMath::Abs(W - V.W) <= Tolerance;
		}

		// The tolerance bounds the error of the squared length, about twice that of the length: a
		// length of 1.01 gives 1.0201 and an error of 0.0201. W is ignored.
		[[nodiscard]] bool IsUnit3(T LengthSquaredTolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(T(1) - SizeSquared3()) < LengthSquaredTolerance;
		}

		[[nodiscard]] T Size3() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
		[[nodiscard]] constexpr T SizeSquared3() const { return X * X + Y * Y + Z * Z; }
		[[nodiscard]] T Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z + W * W); }
		[[nodiscard]] constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }

		// Normalises X, Y and Z; W of the result is 0.
		[[nodiscard]] TVector4 GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				return TVector4(X * Scale, Y * Scale, Z * Scale, 0);
			}
			return TVector4(0, 0, 0, 0);
		}

		// Makes no zero-length test, so the caller must know that X, Y and Z are not all zero;
		// GetSafeNormal handles that case.
		[[nodiscard]] TVector4 GetUnsafeNormal3() const
		{
			const T Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
			return TVector4(X * Scale, Y * Scale, Z * Scale, 0);
		}

		[[nodiscard]] TVector4 Reflect3(const TVector4& Normal) const
		{
			// Mirrors the vector about the axis of Normal, which must have unit length: (1, 0, 1)
			// about (0, 0, 1) has a dot product of 1 and gives (-1, 0, 1). An incoming direction
			// that should bounce off a surface must be negated first. Only the dot product skips
			// W; the result's W is computed like the other components.
			return T(2) * Dot3(*this, Normal) * Normal - *this;
		}

		[[nodiscard]] bool IsNearlyZero3(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
		}

		[[nodiscard]] bool ContainsNaN() const
		{
			return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
		}

		[[nodiscard]] TRotator<T> Rotation() const { return TVector<T>(X, Y, Z).ToOrientationRotator(); }
		[[nodiscard]] TRotator<T> ToOrientationRotator() const { return TVector<T>(X, Y, Z).ToOrientationRotator(); }
		[[nodiscard]] TQuat<T> ToOrientationQuat() const { return TVector<T>(X, Y, Z).ToOrientationQuat(); }

		// "X=1.000 Y=2.000 Z=3.000 W=4.000"
		[[nodiscard]] FString ToString() const
		{
			return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"), double(X), double(Y), double(Z), double(W));
		}

		// W is optional in the text and then stays 1.
		bool InitFromString(const FString& InSourceString)
		{
			// Reset before parsing, so a failure leaves (0, 0, 0, 1) and none of the old value or
			// of a partial match.
			X = Y = Z = T(0);
			W = T(1);
			double ParsedX = 0, ParsedY = 0, ParsedZ = 0, ParsedW = 1;
			const bool bSuccessful = ParseMathTextValue(InSourceString, TEXT("X="), ParsedX)
				&& ParseMathTextValue(InSourceString, TEXT("Y="), ParsedY)
				&& ParseMathTextValue(InSourceString, TEXT("Z="), ParsedZ);
			if (bSuccessful)
			{
				// The result is ignored on purpose, since only X, Y and Z decide success.
				ParseMathTextValue(InSourceString, TEXT("W="), ParsedW);
				X = T(ParsedX);
				Y = T(ParsedY);
				Z = T(ParsedZ);
				W = T(ParsedW);
			}
			return bSuccessful;
		}

		// Covers the same four fields that operator== compares, so vectors that differ only in W
		// count as different keys.
		[[nodiscard]] friend uint32 GetTypeHash(const TVector4& Vector)
		{
			return HashCombine(HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)), GetTypeHash(Vector.Z)), GetTypeHash(Vector.W));
		}
	};

}
