#pragma once

#include "VoxelKernelTestUtilities.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Differential test of an element-wise kernel: every count of KernelTestCounts, every mix of constant
// flags (flag bytes with bit 1 set as well, which must not count), inputs on guarded pages (a constant one
// is a single element at the end of its page, none at all for a count of 0 or less), against a scalar
// reference computed element by element.
template <typename TIn, typename TOut, int32 NumIn, int32 NumOut>
struct TVoxelElementwiseCase
{
	typedef std::function<void(EVoxelKernelTarget Target, const TIn* const* Inputs, const uint8* Flags, TOut* const* Outputs, int32 Num)> FRun;
	typedef std::function<void(bool bFused, const TIn* Inputs, TOut* Outputs)> FReference;
	typedef std::function<TIn(std::mt19937& Random, int32 Input)> FGenerate;

	std::string Name;
	FRun Run;
	FReference Reference;
	FGenerate Generate;
	bool bHasFlags = true;
	// Selections copy an input, so even NaN payloads must match.
	bool bExactNaN = false;
	// Kernels whose rounding is left free by their definition may differ from the reference by this many ulps.
	int32 MaxUlps = 0;
};

namespace VoxelElementwiseTest
{
	template <typename T>
	bool IsNaNValue(const T Value)
	{
		if constexpr (std::is_floating_point_v<T>)
		{
			return std::isnan(Value);
		}
		return false;
	}

	template <typename T>
	int64 OrderedBits(const T Value)
	{
		const int64 Bits = int64(BitsOf(Value));
		if constexpr (sizeof(T) == 4)
		{
			const int32 Signed = int32(uint32(Bits));
			return Signed < 0 ? int64(int32(0x80000000u)) - Signed : Signed;
		}
		return Bits < 0 ? std::numeric_limits<int64>::min() - Bits : Bits;
	}

	template <typename T>
	bool Matches(const T Actual, const T Expected, const bool bExactNaN, const int32 MaxUlps)
	{
		if (BitsOf(Actual) == BitsOf(Expected))
		{
			return true;
		}
		if (IsNaNValue(Actual) && IsNaNValue(Expected))
		{
			return !bExactNaN;
		}
		if constexpr (std::is_floating_point_v<T>)
		{
			if (MaxUlps > 0 && !IsNaNValue(Actual) && !IsNaNValue(Expected))
			{
				const int64 Distance = OrderedBits(Actual) - OrderedBits(Expected);
				return (Distance < 0 ? -Distance : Distance) <= MaxUlps || (Actual == 0 && Expected == 0);
			}
		}
		return false;
	}

	// Mostly ordinary values in [-Range, Range], with the special ones every kernel must survive.
	inline float SpecialOrUniform(std::mt19937& Random, const float Range)
	{
		static const float Specials[] = {0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
			std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(), 3.4028235e38f, -1e-30f, 0.5f, 2.0f};
		if (Random() % 8 == 0)
		{
			return Specials[Random() % (sizeof(Specials) / sizeof(Specials[0]))];
		}
		return std::uniform_real_distribution<float>(-Range, Range)(Random);
	}

	inline float Uniform(std::mt19937& Random, const float Range)
	{
		return std::uniform_real_distribution<float>(-Range, Range)(Random);
	}

	inline std::vector<uint32> FlagMixes(const int32 NumIn, const bool bHasFlags)
	{
		std::vector<uint32> Mixes;
		if (!bHasFlags)
		{
			return {0};
		}
		if (NumIn <= 10)
		{
			for (uint32 Mix = 0; Mix < (1u << NumIn); Mix++)
			{
				Mixes.push_back(Mix);
			}
			return Mixes;
		}
		// Beyond ten inputs: each input alone constant, each alone varying, and random mixes. Every input
		// has its own stream, so these reach each load in both forms and many combinations of them.
		const uint32 All = (1u << NumIn) - 1;
		Mixes = {0, All};
		for (int32 Input = 0; Input < NumIn; Input++)
		{
			Mixes.push_back(1u << Input);
			Mixes.push_back(All & ~(1u << Input));
		}
		std::mt19937 Random(NumIn);
		for (int32 Index = 0; Index < 256; Index++)
		{
			Mixes.push_back(Random() & All);
		}
		return Mixes;
	}
}

template <typename TIn, typename TOut, int32 NumIn, int32 NumOut>
void CheckElementwiseKernel(const TVoxelElementwiseCase<TIn, TOut, NumIn, NumOut>& Case, const EVoxelKernelTarget Target, const uint32 Seed = 1)
{
	using namespace VoxelElementwiseTest;
	const FVoxelKernelTargetInfo Info = GetKernelTargetInfo(Target);
	std::mt19937 Random(Seed);
	const uint32 AllConstant = Case.bHasFlags ? (1u << NumIn) - 1 : 0;
	for (const uint32 Mix : FlagMixes(NumIn, Case.bHasFlags))
	{
		// Every count for the all-varying and all-constant calls, one count across a partial step for the other mixes.
		std::vector<int32> Counts = KernelTestCounts(Info.Lanes);
		if (Mix != 0 && Mix != AllConstant)
		{
			Counts = {2 * Info.Lanes + 3};
		}
		for (const int32 Num : Counts)
		{
			std::vector<TVoxelGuardedArray<TIn>> Inputs;
			const TIn* InputPointers[NumIn];
			uint8 Flags[NumIn];
			for (int32 Input = 0; Input < NumIn; Input++)
			{
				const bool bConstant = (Mix >> Input) & 1;
				// With nothing to compute even a constant input is an empty array, on its guard page.
				std::vector<TIn> Values(size_t(Num <= 0 ? 0 : bConstant ? 1 : Num));
				for (TIn& Value : Values)
				{
					Value = Case.Generate(Random, Input);
				}
				Inputs.push_back(TVoxelGuardedArray<TIn>::From(Values));
				InputPointers[Input] = Inputs.back().GetData();
				// Bit 1 is set on every other input: only bit 0 may count.
				Flags[Input] = uint8((bConstant ? 1 : 0) | ((Input & 1) << 1));
			}
			std::vector<TVoxelGuardedArray<TOut>> Outputs;
			TOut* OutputPointers[NumOut];
			for (int32 Output = 0; Output < NumOut; Output++)
			{
				Outputs.emplace_back(Num);
				OutputPointers[Output] = Outputs.back().GetData();
			}

			Case.Run(Target, InputPointers, Flags, OutputPointers, Num);

			int32 NumFailures = 0;
			for (int32 Index = 0; Index < Num && NumFailures < 3; Index++)
			{
				TIn Element[NumIn];
				for (int32 Input = 0; Input < NumIn; Input++)
				{
					Element[Input] = ((Mix >> Input) & 1) ? InputPointers[Input][0] : InputPointers[Input][Index];
				}
				TOut Expected[NumOut];
				Case.Reference(Info.bFused, Element, Expected);
				for (int32 Output = 0; Output < NumOut; Output++)
				{
					const TOut Actual = OutputPointers[Output][Index];
					if (!Matches(Actual, Expected[Output], Case.bExactNaN, Case.MaxUlps))
					{
						std::string InputText;
						for (int32 Input = 0; Input < NumIn; Input++)
						{
							InputText += " " + std::to_string(double(Element[Input]));
						}
						ADD_FAILURE() << Case.Name << " (" << Info.Name << ") output " << Output << " at " << Index << " of " << Num
							<< ", constant mix " << Mix << ", inputs" << InputText << ": got " << double(Actual) << " (0x" << std::hex << BitsOf(Actual)
							<< "), expected " << double(Expected[Output]) << " (0x" << BitsOf(Expected[Output]) << std::dec << ")";
						NumFailures++;
					}
				}
			}
			if (NumFailures > 0)
			{
				return;
			}
		}
	}
}
