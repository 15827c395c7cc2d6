/*
 * Provides integer vectors of three and four components with component-wise arithmetic, shifts,
 * comparison, text output and hashing. Both types keep their components adjacent, and indexing and
 * the shared text formatter rely on that by walking on from X. Binary arithmetic copies the left
 * operand and applies the compound assignment, while shifts and bit operations build the result
 * directly. Reading a three-component vector from text uses the integer parser from the point
 * header and stores nothing until every component has parsed. A three-component vector converts
 * implicitly to a four-component one with W set to 0 unless given.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Math/IntPoint.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

#include <type_traits>

namespace UE::Math
{
	// Builds the text for both vector types from a pointer to the first component. Components must
	// point to NumComponents adjacent values, and NumComponents can be at most 4, the number of
	// names in the table. IntType can be deduced but the count can't, so callers spell out both.
	template <typename IntType, int32 NumComponents>
	FString FormatIntComponents(const IntType* Components)
	{
		static const TCHAR* const Names[4] = {TEXT("X="), TEXT("Y="), TEXT("Z="), TEXT("W=")};
		FString Result;
		for (int32 Index = 0; Index < NumComponents; ++Index)
		{
			// The separator goes before each component except the first, so the text has no
			// leading or trailing space.
			if (Index > 0)
			{
				Result += FString(TEXT(" "));
			}
			Result += FString(Names[Index]);
			if constexpr (sizeof(IntType) == 8)
			{
				// The branch is chosen at compile time, so each component type is formatted with
				// one matching specifier. The 64-bit casts are needed because the built-in type
				// behind a 64-bit integer differs between platforms.
				if constexpr (std::is_signed_v<IntType>)
				{
					Result += FString::Printf(TEXT("%lld"), (long long)Components[Index]);
				}
				else
				{
					Result += FString::Printf(TEXT("%llu"), (unsigned long long)Components[Index]);
				}
			}
			else if constexpr (std::is_signed_v<IntType>)
			{
				// Narrower types are widened to int, so an int8 prints as a number and not as a
				// character.
				Result += FString::Printf(TEXT("%d"), int(Components[Index]));
			}
			else
			{
				Result += FString::Printf(TEXT("%u"), unsigned(Components[Index]));
			}
		}
		return Result;
	}

	// Three integers treated as one value. Arithmetic stays in the component type, so callers must
	// keep results within its range.
	template <typename InIntType>
	struct TIntVector3
	{
		static_assert(std::is_integral_v<InIntType>, "TIntVector3 holds integers");

		using IntType = InIntType;

		// The order and adjacency of X, Y and Z are relied on by operator[] and by ToString, which
		// passes the address of X to the formatter.
		IntType X = 0;
		IntType Y = 0;
		IntType Z = 0;

		static const TIntVector3 ZeroValue;
		static const TIntVector3 NoneValue;

		constexpr TIntVector3() = default;
		constexpr TIntVector3(IntType InX, IntType InY, IntType InZ) : X(InX), Y(InY), Z(InZ) {}
		// Explicit, so a lone integer never turns into a vector unnoticed; 5 gives (5, 5, 5).
		explicit constexpr TIntVector3(IntType InValue) : X(InValue), Y(InValue), Z(InValue) {}
		explicit constexpr TIntVector3(EForceInit) {}
		// The components are still zero after this constructor, because the member initialisers
		// run whichever tag is passed.
		explicit constexpr TIntVector3(ENoInit) {}
		// Components are truncated towards zero.
		explicit TIntVector3(const TVector<double>& InVector) : X(IntType(InVector.X)), Y(IntType(InVector.Y)), Z(IntType(InVector.Z)) {}
		// The fraction is dropped here as well, so 2.9 becomes 2 and -2.9 becomes -2. Each value
		// must fit the component type once truncated, or the conversion is undefined.
		explicit TIntVector3(const TVector<float>& InVector) : X(IntType(InVector.X)), Y(IntType(InVector.Y)), Z(IntType(InVector.Z)) {}

		// Explicit because narrowing can change the values, which wrap modulo the size of the
		// target type: 300 stored in a uint8 becomes 44.
		template <typename OtherIntType>
			requires(!std::is_same_v<IntType, OtherIntType>)
		explicit constexpr TIntVector3(TIntVector3<OtherIntType> Other) : X(IntType(Other.X)), Y(IntType(Other.Y)), Z(IntType(Other.Z))
		{
		}

		// Index must be 0, 1 or 2; it isn't checked.
		[[nodiscard]] IntType& operator[](int32 Index) { return (&X)[Index]; }
		[[nodiscard]] IntType operator[](int32 Index) const { return (&X)[Index]; }

		[[nodiscard]] constexpr bool operator==(const TIntVector3& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
		[[nodiscard]] constexpr bool operator!=(const TIntVector3& Other) const { return !(*this == Other); }

		constexpr TIntVector3& operator*=(const TIntVector3& Other) { X *= Other.X; Y *= Other.Y; Z *= Other.Z; return *this; }
		constexpr TIntVector3& operator*=(IntType Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
		// Rounds towards zero and needs a non-zero divisor.
		constexpr TIntVector3& operator/=(IntType Divisor) { X /= Divisor; Y /= Divisor; Z /= Divisor; return *this; }
		constexpr TIntVector3& operator/=(const TIntVector3& Other) { X /= Other.X; Y /= Other.Y; Z /= Other.Z; return *this; }
		// The remainder takes the sign of the component, so -7 % 4 gives -3. Code that wraps
		// coordinates into a cell has to allow for that.
		constexpr TIntVector3& operator%=(IntType Divisor) { X %= Divisor; Y %= Divisor; Z %= Divisor; return *this; }
		constexpr TIntVector3& operator+=(const TIntVector3& Other) { X += Other.X; Y += Other.Y; Z += Other.Z; return *this; }
		constexpr TIntVector3& operator-=(const TIntVector3& Other) { X -= Other.X; Y -= Other.Y; Z -= Other.Z; return *this; }

		// Limited to signed types. The lowest value of a type such as int32 has no positive
		// counterpart, so it must not be negated.
		[[nodiscard]] constexpr TIntVector3 operator-() const requires std::is_signed_v<IntType> { return TIntVector3(-X, -Y, -Z); }
		[[nodiscard]] constexpr TIntVector3 operator*(const TIntVector3& Other) const { return TIntVector3(*this) *= Other; }
		[[nodiscard]] constexpr TIntVector3 operator*(IntType Scale) const { return TIntVector3(*this) *= Scale; }
		[[nodiscard]] constexpr TIntVector3 operator/(IntType Divisor) const { return TIntVector3(*this) /= Divisor; }
		[[nodiscard]] constexpr TIntVector3 operator/(const TIntVector3& Other) const { return TIntVector3(*this) /= Other; }
		[[nodiscard]] constexpr TIntVector3 operator%(IntType Divisor) const { return TIntVector3(*this) %= Divisor; }
		[[nodiscard]] constexpr TIntVector3 operator+(const TIntVector3& Other) const { return TIntVector3(*this) += Other; }
		[[nodiscard]] constexpr TIntVector3 operator-(const TIntVector3& Other) const { return TIntVector3(*this) -= Other; }
		// Shifting right rounds down, unlike division: -5 >> 1 gives -3 while -5 / 2 gives -2.
		// Shift must be at least 0 and smaller than the bit width of the promoted component.
		[[nodiscard]] constexpr TIntVector3 operator>>(IntType Shift) const { return TIntVector3(X >> Shift, Y >> Shift, Z >> Shift); }
		[[nodiscard]] constexpr TIntVector3 operator<<(IntType Shift) const { return TIntVector3(X << Shift, Y << Shift, Z << Shift); }
		// The same mask is applied to each component. With a mask of 7, 13 becomes 5 and -1
		// becomes 7, so for powers of two this wraps negative values into range where % does not.
		[[nodiscard]] constexpr TIntVector3 operator&(IntType Value) const { return TIntVector3(X & Value, Y & Value, Z & Value); }
		[[nodiscard]] constexpr TIntVector3 operator|(IntType Value) const { return TIntVector3(X | Value, Y | Value, Z | Value); }
		[[nodiscard]] constexpr TIntVector3 operator^(IntType Value) const { return TIntVector3(X ^ Value, Y ^ Value, Z ^ Value); }
		[[nodiscard]] friend constexpr TIntVector3 operator*(IntType Scale, const TIntVector3& V) { return V * Scale; }

		[[nodiscard]] constexpr IntType GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
		[[nodiscard]] constexpr IntType GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
		// Compares magnitudes, so (3, -7, 5) gives 7 where GetMax gives 5. The lowest value of the
		// type is outside the usable range, as its magnitude can't be represented.
		[[nodiscard]] constexpr IntType GetAbsMax() const requires std::is_signed_v<IntType> { return FMath::Max(FMath::Max(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		[[nodiscard]] constexpr IntType GetAbsMin() const requires std::is_signed_v<IntType> { return FMath::Min(FMath::Min(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		[[nodiscard]] constexpr TIntVector3 GetAbs() const requires std::is_signed_v<IntType> { return TIntVector3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
		// Works on each axis separately, so the result may equal neither input: (1, 5, 2) and (3,
		// 4, 2) give (1, 4, 2).
		[[nodiscard]] constexpr TIntVector3 ComponentMin(const TIntVector3& Other) const { return TIntVector3(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y), FMath::Min(Z, Other.Z)); }
		[[nodiscard]] constexpr TIntVector3 ComponentMax(const TIntVector3& Other) const { return TIntVector3(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y), FMath::Max(Z, Other.Z)); }

		[[nodiscard]] IntType Size() const
		{
			// The squares are formed in 64 bits, so 32-bit components of 65536 don't overflow as
			// they would in their own type.
			const int64 LocalX64 = int64(X);
			const int64 LocalY64 = int64(Y);
			const int64 LocalZ64 = int64(Z);
			// The root is truncated on return: (2, 3, 6) gives exactly 7, while (1, 1, 1) gives 1
			// from about 1.73.
			return IntType(FMath::Sqrt(double(LocalX64 * LocalX64 + LocalY64 * LocalY64 + LocalZ64 * LocalZ64)));
		}

		[[nodiscard]] constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
		// Two comparisons are enough, since Y and Z both equal to X are equal to each other.
		[[nodiscard]] constexpr bool AllComponentsEqual() const { return X == Y && X == Z; }

		[[nodiscard]] static constexpr TIntVector3 DivideAndRoundUp(TIntVector3 Lhs, IntType Divisor)
		{
			// For example, (10, 8, 1) divided by 4 gives (3, 2, 1): exact multiples stay as they
			// are and any remainder adds one. The divisor must be positive.
			return TIntVector3(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor), FMath::DivideAndRoundUp(Lhs.Z, Divisor));
		}

		[[nodiscard]] static constexpr TIntVector3 DivideAndRoundUp(TIntVector3 Lhs, TIntVector3 Divisor)
		{
			return TIntVector3(FMath::DivideAndRoundUp(Lhs.X, Divisor.X), FMath::DivideAndRoundUp(Lhs.Y, Divisor.Y), FMath::DivideAndRoundUp(Lhs.Z, Divisor.Z));
		}

		[[nodiscard]] static constexpr TIntVector3 DivideAndRoundDown(TIntVector3 Lhs, IntType Divisor)
		{
			return TIntVector3(FMath::DivideAndRoundDown(Lhs.X, Divisor), FMath::DivideAndRoundDown(Lhs.Y, Divisor), FMath::DivideAndRoundDown(Lhs.Z, Divisor));
		}

		[[nodiscard]] static constexpr int32 Num() { return 3; }

		// "X=1 Y=2 Z=3"
		[[nodiscard]] FString ToString() const { return FormatIntComponents<IntType, 3>(&X); }

		bool InitFromString(const FString& InSourceString)
		{
			// Clears the old value first, so after a failed parse the vector is zero and never a
			// mixture.
			X = Y = Z = 0;
			IntType Parsed[3] = {0, 0, 0};
			// The && chain stops at the first component that is absent or out of range, and the
			// ones after it are not looked at.
			const bool bSuccessful = ParseMathIntTextValue(InSourceString, TEXT("X="), Parsed[0])
				&& ParseMathIntTextValue(InSourceString, TEXT("Y="), Parsed[1])
				&& ParseMathIntTextValue(InSourceString, TEXT("Z="), Parsed[2]);
			// Members are written only when all three parsed: "X=1 Y=2" returns false and leaves
			// (0, 0, 0), not (1, 2, 0).
			if (bSuccessful)
			{
				X = Parsed[0];
				Y = Parsed[1];
				Z = Parsed[2];
			}
			return bSuccessful;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TIntVector3& Vector)
		{
			// Combined in X, Y, Z order, over the same components that equality compares, so equal
			// vectors hash alike.
			return HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)), GetTypeHash(Vector.Z));
		}
	};

	template <typename IntType> const TIntVector3<IntType> TIntVector3<IntType>::ZeroValue(0, 0, 0);
	// Braces stop the line from being read as a function declaration. With an unsigned component
	// type each value is the type's maximum instead of -1.
	template <typename IntType> const TIntVector3<IntType> TIntVector3<IntType>::NoneValue{IntType(INDEX_NONE), IntType(INDEX_NONE), IntType(INDEX_NONE)};

	// Four integers treated as one value. W is an ordinary component: arithmetic, comparison,
	// minimum, maximum and hashing all include it.
	template <typename InIntType>
	struct TIntVector4
	{
		static_assert(std::is_integral_v<InIntType>, "TIntVector4 holds integers");

		using IntType = InIntType;

		// As in the three-component type, indexing and ToString step through these members from X,
		// so their order must not change.
		IntType X = 0;
		IntType Y = 0;
		IntType Z = 0;
		IntType W = 0;

		static const TIntVector4 ZeroValue;
		static const TIntVector4 NoneValue;

		constexpr TIntVector4() = default;
		constexpr TIntVector4(IntType InX, IntType InY, IntType InZ, IntType InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
		explicit constexpr TIntVector4(IntType InValue) : X(InValue), Y(InValue), Z(InValue), W(InValue) {}
		// Implicit, so a three-component vector can stand on the right of these operators with W
		// as 0. Adding one leaves W unchanged, while multiplying by one sets W to 0.
		constexpr TIntVector4(const TIntVector3<IntType>& InValue, IntType InW = 0) : X(InValue.X), Y(InValue.Y), Z(InValue.Z), W(InW) {}
		explicit constexpr TIntVector4(EForceInit) {}
		// Gives zeros too, through the member initialisers.
		explicit constexpr TIntVector4(ENoInit) {}

		// Takes part only when the component types differ; values outside the target type's range
		// wrap.
		template <typename OtherIntType>
			requires(!std::is_same_v<IntType, OtherIntType>)
		explicit constexpr TIntVector4(TIntVector4<OtherIntType> Other) : X(IntType(Other.X)), Y(IntType(Other.Y)), Z(IntType(Other.Z)), W(IntType(Other.W))
		{
		}

		// Valid for Index 0 to 3, with no check.
		[[nodiscard]] IntType& operator[](int32 Index) { return (&X)[Index]; }
		[[nodiscard]] IntType operator[](int32 Index) const { return (&X)[Index]; }

		[[nodiscard]] constexpr bool operator==(const TIntVector4& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z && W == Other.W; }
		[[nodiscard]] constexpr bool operator!=(const TIntVector4& Other) const { return !(*this == Other); }

		constexpr TIntVector4& operator*=(const TIntVector4& Other) { X *= Other.X; Y *= Other.Y; Z *= Other.Z; W *= Other.W; return *this; }
		constexpr TIntVector4& operator*=(IntType Scale) { X *= Scale; Y *= Scale; Z *= Scale; W *= Scale; return *this; }
		// W is divided as well, so a W that carries something other than a coordinate has to be
		// restored by the caller.
		constexpr TIntVector4& operator/=(IntType Divisor) { X /= Divisor; Y /= Divisor; Z /= Divisor; W /= Divisor; return *this; }
		constexpr TIntVector4& operator%=(IntType Divisor) { X %= Divisor; Y %= Divisor; Z %= Divisor; W %= Divisor; return *this; }
		constexpr TIntVector4& operator+=(const TIntVector4& Other) { X += Other.X; Y += Other.Y; Z += Other.Z; W += Other.W; return *this; }
		constexpr TIntVector4& operator-=(const TIntVector4& Other) { X -= Other.X; Y -= Other.Y; Z -= Other.Z; W -= Other.W; return *this; }

		[[nodiscard]] constexpr TIntVector4 operator-() const requires std::is_signed_v<IntType> { return TIntVector4(-X, -Y, -Z, -W); }
		[[nodiscard]] constexpr TIntVector4 operator*(const TIntVector4& Other) const { return TIntVector4(*this) *= Other; }
		[[nodiscard]] constexpr TIntVector4 operator*(IntType Scale) const { return TIntVector4(*this) *= Scale; }
		[[nodiscard]] constexpr TIntVector4 operator/(IntType Divisor) const { return TIntVector4(*this) /= Divisor; }
		[[nodiscard]] constexpr TIntVector4 operator%(IntType Divisor) const { return TIntVector4(*this) %= Divisor; }
		[[nodiscard]] constexpr TIntVector4 operator+(const TIntVector4& Other) const { return TIntVector4(*this) += Other; }
		[[nodiscard]] constexpr TIntVector4 operator-(const TIntVector4& Other) const { return TIntVector4(*this) -= Other; }
		// Negative components round down here, so -1 >> 4 stays -1, whereas dividing by 16 gives
		// 0.
		[[nodiscard]] constexpr TIntVector4 operator>>(IntType Shift) const { return TIntVector4(X >> Shift, Y >> Shift, Z >> Shift, W >> Shift); }
		[[nodiscard]] constexpr TIntVector4 operator<<(IntType Shift) const { return TIntVector4(X << Shift, Y << Shift, Z << Shift, W << Shift); }

		// W counts too, so (1, 2, 3, 9) gives 9.
		[[nodiscard]] constexpr IntType GetMax() const { return FMath::Max(FMath::Max(X, Y), FMath::Max(Z, W)); }
		[[nodiscard]] constexpr IntType GetMin() const { return FMath::Min(FMath::Min(X, Y), FMath::Min(Z, W)); }
		[[nodiscard]] constexpr TIntVector4 ComponentMin(const TIntVector4& O) const { return TIntVector4(FMath::Min(X, O.X), FMath::Min(Y, O.Y), FMath::Min(Z, O.Z), FMath::Min(W, O.W)); }
		[[nodiscard]] constexpr TIntVector4 ComponentMax(const TIntVector4& O) const { return TIntVector4(FMath::Max(X, O.X), FMath::Max(Y, O.Y), FMath::Max(Z, O.Z), FMath::Max(W, O.W)); }
		[[nodiscard]] constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0 && W == 0; }

		[[nodiscard]] static constexpr int32 Num() { return 4; }

		// "X=1 Y=2 Z=3 W=4"
		[[nodiscard]] FString ToString() const { return FormatIntComponents<IntType, 4>(&X); }

		[[nodiscard]] friend uint32 GetTypeHash(const TIntVector4& Vector)
		{
			// Nested so that each step mixes in one more component, W last; vectors that differ
			// only in W are fed differently into the hash.
			return HashCombine(HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)), GetTypeHash(Vector.Z)), GetTypeHash(Vector.W));
		}
	};

	template <typename IntType> const TIntVector4<IntType> TIntVector4<IntType>::ZeroValue(0, 0, 0, 0);
	// Written with braces for the same parsing reason as the three-component constant.
	template <typename IntType> const TIntVector4<IntType> TIntVector4<IntType>::NoneValue{IntType(INDEX_NONE), IntType(INDEX_NONE), IntType(INDEX_NONE), IntType(INDEX_NONE)};

}
