#pragma once

#include "CoreTypes.h"

// 64-bit CityHash (version 1.1). Values are stable across runs and machines, so they may be
// stored or compared with values computed elsewhere.

struct Uint128_64
{
	Uint128_64(uint64 InLo, uint64 InHi)
		: lo(InLo)
		, hi(InHi)
	{
	}

	uint64 lo;
	uint64 hi;
};

uint64 CityHash64(const char* Buffer, uint32 Len);
uint64 CityHash64WithSeed(const char* Buffer, uint32 Len, uint64 Seed);
uint64 CityHash64WithSeeds(const char* Buffer, uint32 Len, uint64 Seed0, uint64 Seed1);

// Folds 128 bits into 64; also the mixing step the 64-bit hashes end with.
uint64 CityHash128to64(const Uint128_64& Value);
