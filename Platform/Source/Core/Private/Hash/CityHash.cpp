/*
 * Computes 64-bit CityHash values of byte buffers. CityHash64 picks a routine by length: up to 16,
 * 32 or 64 bytes, and a block loop beyond that. The seeded forms mix their seeds in after the
 * buffer has been hashed. Constants, shifts and the order of steps define the result, so changing
 * any of them changes the hashes, and the arithmetic relies on unsigned wraparound.
 */
#include "Hash/CityHash.h"

#include <cstring>
#include <utility>

namespace
{
	constexpr uint64 K0 = 0xc3a5c85c97cb3127ull;
	constexpr uint64 K1 = 0xb492b66fbe98f273ull;
	constexpr uint64 K2 = 0x9ae16a3b2f90404full;

	using FPair = std::pair<uint64, uint64>;

	// The algorithm is defined on little-endian loads; memcpy keeps unaligned input legal.
	uint64 Fetch64(const char* P)
	{
		uint64 Result;
		std::memcpy(&Result, P, sizeof(Result));
		return Result;
	}

	uint32 Fetch32(const char* P)
	{
		uint32 Result;
		std::memcpy(&Result, P, sizeof(Result));
		return Result;
	}

	uint64 Rotate(uint64 Value, int32 Shift)
	{
		// Zero is handled apart because shifting a 64-bit value by 64 is undefined.
		return Shift == 0 ? Value : ((Value >> Shift) | (Value << (64 - Shift)));
	}

	uint64 ShiftMix(uint64 Value)
	{
		return Value ^ (Value >> 47);
	}

	// Each multiplication carries low bits upwards and each shift by 47 brings high bits back
	// down, so both words affect the whole result.
	uint64 HashLen16(uint64 U, uint64 V, uint64 Mul)
	{
		uint64 A = (U ^ V) * Mul;
		A ^= (A >> 47);
		uint64 B = (V ^ A) * Mul;
		B ^= (B >> 47);
		B *= Mul;
		return B;
	}

	uint64 HashLen16(uint64 U, uint64 V)
	{
		return CityHash128to64(Uint128_64(U, V));
	}

	uint64 HashLen0to16(const char* S, uint32 Len)
	{
		if (Len >= 8)
		{
			// The length is part of the multiplier. K2 is odd and twice the length is even, so the
			// multiplier stays odd and multiplying by it loses no information.
			const uint64 Mul = K2 + uint64(Len) * 2;
			const uint64 A = Fetch64(S) + K2;
			// The two loads may overlap: for 10 bytes they cover 0 to 7 and 2 to 9, so each byte
			// counts and none past the end is read.
			const uint64 B = Fetch64(S + Len - 8);
			const uint64 C = Rotate(B, 37) * Mul + A;
			const uint64 D = (Rotate(A, 25) + B) * Mul;
			return HashLen16(C, D, Mul);
		}
		if (Len >= 4)
		{
			const uint64 Mul = K2 + uint64(Len) * 2;
			const uint64 A = Fetch32(S);
			return HashLen16(Len + (A << 3), Fetch32(S + Len - 4), Mul);
		}
		if (Len > 0)
		{
			const uint8 A = uint8(S[0]);
			// First, middle and last byte: length 1 reads byte 0 three times, length 2 reads 0, 1,
			// 1 and length 3 reads 0, 1, 2.
			const uint8 B = uint8(S[Len >> 1]);
			const uint8 C = uint8(S[Len - 1]);
			const uint32 Y = uint32(A) + (uint32(B) << 8);
			const uint32 Z = Len + (uint32(C) << 2);
			return ShiftMix(Y * K2 ^ Z * K0) * K2;
		}
		// Empty input gives a constant without reading S.
		return K2;
	}

	uint64 HashLen17to32(const char* S, uint32 Len)
	{
		const uint64 Mul = K2 + uint64(Len) * 2;
		const uint64 A = Fetch64(S) * K1;
		const uint64 B = Fetch64(S + 8);
		const uint64 C = Fetch64(S + Len - 8) * Mul;
		// The back loads overlap the front ones for short input: with 20 bytes they cover 4 to 19,
		// the front ones 0 to 15.
		const uint64 D = Fetch64(S + Len - 16) * K2;
		return HashLen16(Rotate(A + B, 43) + Rotate(C, 30) + D, A + Rotate(B + K2, 18) + C, Mul);
	}

	// Folds 32 bytes, given as four words, and two seeds into a pair that CityHash64 carries from
	// block to block.
	FPair WeakHashLen32WithSeeds(uint64 W, uint64 X, uint64 Y, uint64 Z, uint64 A, uint64 B)
	{
		A += W;
		B = Rotate(B + A + Z, 21);
		const uint64 C = A;
		A += X;
		A += Y;
		B += Rotate(A, 44);
		return FPair(A + Z, B + C);
	}

	FPair WeakHashLen32WithSeeds(const char* S, uint64 A, uint64 B)
	{
		return WeakHashLen32WithSeeds(Fetch64(S), Fetch64(S + 8), Fetch64(S + 16), Fetch64(S + 24), A, B);
	}

	uint64 HashLen33to64(const char* S, uint32 Len)
	{
		const uint64 Mul = K2 + uint64(Len) * 2;
		uint64 A = Fetch64(S) * K2;
		uint64 B = Fetch64(S + 8);
		const uint64 C = Fetch64(S + Len - 24);
		// The last 32 bytes are read as well as the first 32; for 40 bytes that is 8 to 39 and 0
		// to 31.
		const uint64 D = Fetch64(S + Len - 32);
		const uint64 E = Fetch64(S + 16) * K2;
		const uint64 F = Fetch64(S + 24) * 9;
		const uint64 G = Fetch64(S + Len - 8);
		const uint64 H = Fetch64(S + Len - 16) * Mul;
		const uint64 U = Rotate(A + G, 43) + (Rotate(B, 30) + C) * 9;
		const uint64 V = ((A + G) ^ D) + F + 1;
		const uint64 W = __builtin_bswap64((U + V) * Mul) + H;
		const uint64 X = Rotate(E + F, 42) + C;
		const uint64 Y = (__builtin_bswap64((V + W) * Mul) + G) * Mul;
		const uint64 Z = E + F + C;
		A = __builtin_bswap64((X + Z) * Mul + Y) + B;
		B = ShiftMix((Z + A) * Mul + D + H) * Mul;
		return B + X;
	}
}

uint64 CityHash128to64(const Uint128_64& Value)
{
	// Takes the same steps as the HashLen16 that is given a multiplier, but with a fixed one.
	constexpr uint64 Mul = 0x9ddfea08eb382d69ull;
	uint64 A = (Value.lo ^ Value.hi) * Mul;
	A ^= (A >> 47);
	uint64 B = (Value.hi ^ A) * Mul;
	B ^= (B >> 47);
	B *= Mul;
	return B;
}

uint64 CityHash64(const char* S, uint32 Len)
{
	if (Len <= 32)
	{
		return Len <= 16 ? HashLen0to16(S, Len) : HashLen17to32(S, Len);
	}
	if (Len <= 64)
	{
		return HashLen33to64(S, Len);
	}

	// Longer inputs hash the tail first, then walk 64-byte blocks keeping 56 bytes of state.
	uint64 X = Fetch64(S + Len - 40);
	uint64 Y = Fetch64(S + Len - 16) + Fetch64(S + Len - 56);
	uint64 Z = HashLen16(Fetch64(S + Len - 48) + Len, Fetch64(S + Len - 24));
	// Len is above 64 here, so reaching back 64 bytes stays inside the buffer.
	FPair V = WeakHashLen32WithSeeds(S + Len - 64, Len, Z);
	FPair W = WeakHashLen32WithSeeds(S + Len - 32, Y + K1, X);
	X = X * K1 + Fetch64(S);

	// Rounds Len - 1 down to a multiple of 64: lengths 65 and 128 give one pass, 129 gives two. It
	// is at least 64, which the do loop needs, and the 1 to 64 bytes left over are covered by the
	// tail already read.
	uint32 Remaining = (Len - 1) & ~uint32(63);
	do
	{
		X = Rotate(X + Y + V.first + Fetch64(S + 8), 37) * K1;
		Y = Rotate(Y + V.second + Fetch64(S + 48), 42) * K1;
		X ^= W.second;
		Y += V.first + Fetch64(S + 40);
		Z = Rotate(Z + W.first, 33) * K1;
		V = WeakHashLen32WithSeeds(S, V.second * K1, X + W.first);
		W = WeakHashLen32WithSeeds(S + 32, Z + W.second, Y + Fetch64(S + 16));
		std::swap(Z, X);
		S += 64;
		Remaining -= 64;
	}
	while (Remaining != 0);
	return HashLen16(HashLen16(V.first, W.first) + ShiftMix(Y) * K1 + Z, HashLen16(V.second, W.second) + X);
}

uint64 CityHash64WithSeed(const char* Buffer, uint32 Len, uint64 Seed)
{
	return CityHash64WithSeeds(Buffer, Len, K2, Seed);
}

uint64 CityHash64WithSeeds(const char* Buffer, uint32 Len, uint64 Seed0, uint64 Seed1)
{
	// Inputs with equal CityHash64 values therefore stay equal under any pair of seeds.
	return HashLen16(CityHash64(Buffer, Len) - Seed0, Seed1);
}
