#pragma once

#include "CoreTypes.h"

#include <cstring>
#include <type_traits>

// Mixes two hashes so that the result depends on their order (Bob Jenkins' 96-bit mix).
[[nodiscard]] inline constexpr uint32 HashCombine(uint32 A, uint32 C)
{
	uint32 B = 0x9e3779b9;
	A += B;

	A -= B; A -= C; A ^= (C >> 13);
	B -= C; B -= A; B ^= (A << 8);
	C -= A; C -= B; C ^= (B >> 13);
	A -= B; A -= C; A ^= (C >> 12);
	B -= C; B -= A; B ^= (A << 16);
	C -= A; C -= B; C ^= (B >> 5);
	A -= B; A -= C; A ^= (C >> 3);
	B -= C; B -= A; B ^= (A << 10);
	C -= A; C -= B; C ^= (B >> 15);

	return C;
}

// A cheaper order-dependent mix for values that never leave the process.
[[nodiscard]] inline constexpr uint32 HashCombineFast(uint32 A, uint32 B)
{
	return A ^ (B + 0x9e3779b9 + (A << 6) + (A >> 2));
}

[[nodiscard]] inline uint32 PointerHash(const void* Key)
{
	// Addresses share their low (alignment) and high bits, and the hashed containers
	// pick buckets by the low bits of the hash, so every bit is mixed in.
	uint64 Value = uint64(reinterpret_cast<UPTRINT>(Key));
	Value ^= Value >> 33;
	Value *= 0xff51afd7ed558ccdull;
	Value ^= Value >> 33;
	return uint32(Value);
}

[[nodiscard]] inline uint32 PointerHash(const void* Key, uint32 C)
{
	return HashCombine(PointerHash(Key), C);
}

// Integers up to 32 bits hash to their value, wider ones fold their halves.
template <typename T>
	requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4)
[[nodiscard]] constexpr uint32 GetTypeHash(T Value)
{
	return uint32(Value);
}

template <typename T>
	requires(std::is_integral_v<T> && sizeof(T) == 8)
[[nodiscard]] constexpr uint32 GetTypeHash(T Value)
{
	return uint32(uint64(Value)) + uint32(uint64(Value) >> 32) * 23;
}

[[nodiscard]] constexpr uint32 GetTypeHash(bool Value)
{
	return Value ? 1u : 0u;
}

[[nodiscard]] inline uint32 GetTypeHash(float Value)
{
	uint32 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return Bits;
}

[[nodiscard]] inline uint32 GetTypeHash(double Value)
{
	uint64 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return GetTypeHash(Bits);
}

template <typename T>
	requires std::is_enum_v<T>
[[nodiscard]] constexpr uint32 GetTypeHash(T Value)
{
	return GetTypeHash(std::underlying_type_t<T>(Value));
}

template <typename T>
[[nodiscard]] inline uint32 GetTypeHash(T* Value)
{
	return PointerHash(Value);
}

[[nodiscard]] inline uint32 GetTypeHash(std::nullptr_t)
{
	return 0;
}

// Calls the GetTypeHash that argument-dependent lookup finds for a type; used by the
// hashed containers so that hashes declared next to a type are picked up.
template <typename T>
[[nodiscard]] FORCEINLINE uint32 GetTypeHashHelper(const T& Value)
{
	return GetTypeHash(Value);
}
