/*
 * Supplies the range limits of the number types in two forms, as typed macro constants and as
 * constexpr functions that forward to std::numeric_limits and so can serve generic code.
 */
#pragma once

#include "CoreTypes.h"

#include <limits>

#define MIN_uint8 ((uint8)0x00)
#define MIN_uint16 ((uint16)0x0000)
#define MIN_uint32 ((uint32)0x00000000)
#define MIN_uint64 ((uint64)0x0000000000000000)
#define MIN_int8 ((int8)-128)
#define MIN_int16 ((int16)-32768)
#define MIN_int32 ((int32)0x80000000)
#define MIN_int64 ((int64)0x8000000000000000)

#define MAX_uint8 ((uint8)0xff)
#define MAX_uint16 ((uint16)0xffff)
#define MAX_uint32 ((uint32)0xffffffff)
#define MAX_uint64 ((uint64)0xffffffffffffffff)
#define MAX_int8 ((int8)0x7f)
#define MAX_int16 ((int16)0x7fff)
#define MAX_int32 ((int32)0x7fffffff)
#define MAX_int64 ((int64)0x7fffffffffffffff)

// The floating-point minimum is the smallest positive normal value, not the most negative one; a
// search for a maximum must start from -MAX_flt or Lowest().
#define MIN_flt (1.175494351e-38F)
#define MAX_flt (3.402823466e+38F)
#define MIN_dbl (2.2250738585072014e-308)
#define MAX_dbl (1.7976931348623158e+308)

// Min() is the smallest positive value for floating types, as with std::numeric_limits;
// Lowest() is the most negative value for every type.
template <typename T>
struct TNumericLimits
{
	static constexpr T Min()
	{
		return std::numeric_limits<T>::min();
	}

	static constexpr T Max()
	{
		return std::numeric_limits<T>::max();
	}

	static constexpr T Lowest()
	{
		return std::numeric_limits<T>::lowest();
	}
};

// Inherits the unqualified limits, so that a T deduced as const float still resolves.
template <typename T>
struct TNumericLimits<const T> : TNumericLimits<T>
{
};

template <typename T>
struct TNumericLimits<volatile T> : TNumericLimits<T>
{
};

template <typename T>
struct TNumericLimits<const volatile T> : TNumericLimits<T>
{
};
