#pragma once

#include "CoreTypes.h"

// An IEEE 754 binary16 value. Narrowing rounds to nearest even, overflows to infinity,
// keeps subnormals, and maps every NaN to the quiet NaN 0x7E00 with its sign; widening is exact.
struct FFloat16
{
	uint16 Encoded = 0;

	constexpr FFloat16() = default;
	FFloat16(float FP32Value) { Set(FP32Value); }

	FFloat16& operator=(float FP32Value)
	{
		Set(FP32Value);
		return *this;
	}

	operator float() const { return GetFloat(); }

	[[nodiscard]] bool operator==(const FFloat16& Other) const { return Encoded == Other.Encoded; }
	[[nodiscard]] bool operator!=(const FFloat16& Other) const { return Encoded != Other.Encoded; }

	void Set(float FP32Value);
	[[nodiscard]] float GetFloat() const;

	[[nodiscard]] static uint16 FloatToHalfBits(float Value);
	[[nodiscard]] static float HalfBitsToFloat(uint16 Bits);
};

static_assert(sizeof(FFloat16) == 2, "FFloat16 is two bytes");
