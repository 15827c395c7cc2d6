/*
 * Rounds integers and pointers to a multiple of an alignment, or tests for one; the masking
 * functions need a power of two, the dividing one any nonzero alignment.
 */
#pragma once

#include "CoreTypes.h"

#include <type_traits>

template <typename T>
FORCEINLINE constexpr T Align(T Value, uint64 Alignment)
{
	if constexpr (std::is_pointer_v<T>)
	{
		return reinterpret_cast<T>((reinterpret_cast<UPTRINT>(Value) + Alignment - 1) & ~(Alignment - 1));
	}
	else
	{
		/* With 13 and 8, 20 loses its low three bits and gives 16; a value already aligned stays
		   as it is. */
		return T((uint64(Value) + Alignment - 1) & ~(Alignment - 1));
	}
}

template <typename T>
FORCEINLINE constexpr T AlignDown(T Value, uint64 Alignment)
{
	if constexpr (std::is_pointer_v<T>)
	{
		return reinterpret_cast<T>(reinterpret_cast<UPTRINT>(Value) & ~(Alignment - 1));
	}
	else
	{
		return T(uint64(Value) & ~(Alignment - 1));
	}
}

template <typename T>
FORCEINLINE constexpr bool IsAligned(T Value, uint64 Alignment)
{
	if constexpr (std::is_pointer_v<T>)
	{
		return (reinterpret_cast<UPTRINT>(Value) & (Alignment - 1)) == 0;
	}
	else
	{
		return (uint64(Value) & (Alignment - 1)) == 0;
	}
}

template <typename T>
FORCEINLINE constexpr T AlignArbitrary(T Value, uint64 Alignment)
{
	/* Integer division drops the remainder, so 10 and 6 give 15 / 6 = 2, then 12. */
	return T(((uint64(Value) + Alignment - 1) / Alignment) * Alignment);
}
