#pragma once

#include "Kernels/VoxelKernelTestUtilities.h"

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
	// Selections copy an input, so even NaN payloads must match; elsewhere any NaN matches any NaN.
	bool bExactNaN = false;
	// Inputs (bit i for input i) that are always one element per index, such as per-element arrays a kernel
	// takes without a constant flag: mixes that make them constant are skipped.
	uint32 VaryingOnly = 0;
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

	// Bit for bit: every kernel here follows the roundings of its reference exactly, fused or not.
	template <typename T>
	bool Matches(const T Actual, const T Expected, const bool bExactNaN)
	{
		if (BitsOf(Actual) == BitsOf(Expected))
		{
			return true;
		}
		return !bExactNaN && IsNaNValue(Actual) && IsNaNValue(Expected);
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

	inline std::vector<uint32> FlagMixes(const int32 NumIn, const bool bHasFlags, const uint32 VaryingOnly = 0)
	{
		std::vector<uint32> Mixes;
		if (!bHasFlags)
		{
			return {0};
		}
		for (uint32 Mix = 0; Mix < (1u << NumIn); Mix++)
		{
			if ((Mix & VaryingOnly) == 0)
			{
				Mixes.push_back(Mix);
			}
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
	const uint32 AllConstant = Case.bHasFlags ? ((1u << NumIn) - 1) & ~Case.VaryingOnly : 0;
	for (const uint32 Mix : FlagMixes(NumIn, Case.bHasFlags, Case.VaryingOnly))
	{
		// Every count for the all-varying and all-constant calls; for the other mixes one count across a
		// partial step, and one long enough for whole steps of four registers of bool bytes past an aligning head.
		std::vector<int32> Counts = KernelTestCounts(Info.Lanes);
		if (Mix != 0 && Mix != AllConstant)
		{
			Counts = {2 * Info.Lanes + 3, 12 * Info.Lanes + 5};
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
					if (!Matches(Actual, Expected[Output], Case.bExactNaN))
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
