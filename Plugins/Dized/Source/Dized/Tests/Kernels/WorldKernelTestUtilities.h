#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <cstring>
#include <random>
#include <vector>

// What the world kernel tests share beyond VoxelCore's guarded arrays: element-wise comparisons that
// stop after a few reports, and the void value.

constexpr uint32 VoidBits = 0xFFFFFFFFu;

inline float VoidFloat()
{
	float Value;
	std::memcpy(&Value, &VoidBits, 4);
	return Value;
}

inline uint32 BitsOf32(const float Value)
{
	uint32 Bits;
	std::memcpy(&Bits, &Value, 4);
	return Bits;
}

inline float FloatFromBits(const uint32 Bits)
{
	float Value;
	std::memcpy(&Value, &Bits, 4);
	return Value;
}

// Distance in units in the last place between two finite floats or doubles of the same sign domain.
template <typename T>
inline int64 UlpDistance(const T A, const T B)
{
	using FInt = std::conditional_t<sizeof(T) == 4, int32, int64>;
	FInt IA;
	FInt IB;
	std::memcpy(&IA, &A, sizeof(T));
	std::memcpy(&IB, &B, sizeof(T));
	constexpr FInt SignBit = FInt(FInt(1) << (sizeof(T) * 8 - 1));
	if (IA < 0)
	{
		IA = SignBit - IA;
	}
	if (IB < 0)
	{
		IB = SignBit - IB;
	}
	return IA > IB ? int64(IA) - int64(IB) : int64(IB) - int64(IA);
}

// Same bits, or two NaNs neither of which is the void pattern, or within MaxUlps of each other.
template <typename T>
inline bool KernelValueMatches(const T Actual, const T Expected, const int32 MaxUlps)
{
	if (BitsOf(Actual) == BitsOf(Expected))
	{
		return true;
	}
	if (std::isnan(Actual) && std::isnan(Expected))
	{
		// Which NaN comes out is fixed only for the void pattern (all bits set).
		const uint64 AllOnes = sizeof(T) == 4 ? 0xFFFFFFFFull : ~0ull;
		return BitsOf(Actual) != AllOnes && BitsOf(Expected) != AllOnes;
	}
	if (MaxUlps == 0 || std::isnan(Actual) || std::isnan(Expected))
	{
		return false;
	}
	return UlpDistance(Actual, Expected) <= MaxUlps;
}

template <typename T>
inline void ExpectKernelArraysMatch(const T* Actual, const T* Expected, const int32 Num, const int32 MaxUlps, const char* What)
{
	int32 NumFaults = 0;
	for (int32 Index = 0; Index < Num; Index++)
	{
		if (!KernelValueMatches(Actual[Index], Expected[Index], MaxUlps))
		{
			if (NumFaults++ < 5)
			{
				ADD_FAILURE() << What << "[" << Index << "]: got " << Actual[Index] << " (0x" << std::hex << BitsOf(Actual[Index])
					<< "), expected " << Expected[Index] << " (0x" << BitsOf(Expected[Index]) << std::dec << ")";
			}
		}
	}
}

inline std::vector<double> RandomDoubles(std::mt19937& Random, const int32 Num, const double Min, const double Max)
{
	std::uniform_real_distribution<double> Distribution(Min, Max);
	std::vector<double> Values(size_t(Num > 0 ? Num : 0));
	for (double& Value : Values)
	{
		Value = Distribution(Random);
	}
	return Values;
}

inline std::vector<float> RandomFloats(std::mt19937& Random, const int32 Num, const float Min, const float Max)
{
	std::uniform_real_distribution<float> Distribution(Min, Max);
	std::vector<float> Values(size_t(Num > 0 ? Num : 0));
	for (float& Value : Values)
	{
		Value = Distribution(Random);
	}
	return Values;
}

// The reference's multiply-add: fused where the variant under test fuses.
template <bool bFused, typename T>
inline T RefMulAdd(const T A, const T B, const T C)
{
	if constexpr (bFused)
	{
		return std::fma(A, B, C);
	}
	else
	{
		return A * B + C;
	}
}
