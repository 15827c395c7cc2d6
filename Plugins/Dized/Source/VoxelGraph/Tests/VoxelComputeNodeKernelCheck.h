#pragma once

#include "VoxelElementwiseKernelTest.h"
#include "VoxelGraphKernelTypes.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

// Differential check of a compute-node kernel whose inputs are 4-byte values (floats, seeds) or bytes,
// against a scalar reference that sees every element as its 32-bit pattern (a byte input as its value):
// every count of KernelTestCounts for the all-varying and all-constant calls, one count across a partial
// step for every other mix of constant flags (flag bytes with bit 1 set on every other input), inputs and
// outputs on guarded pages.
struct FComputeNodeKernelCheck
{
	typedef void (FKernel)(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	std::string Name;
	TVoxelKernel<FKernel> Kernel;
	// 1 or 4, per input in pin order.
	std::vector<int32> InputBytes;
	int32 NumOutputs = 1;
	std::function<void(bool bFused, const uint32* In, uint32* Out)> Reference;
	std::function<uint32(std::mt19937& Random, int32 Input)> Generate;
	// Outputs are floats: any NaN matches any NaN. Otherwise (seeds) bit for bit.
	bool bFloatOutputs = true;
	// Largest distance in units in the last place between a float output and its reference; 0 is bit for bit.
	int32 MaxUlps = 0;
};

namespace VoxelComputeNodeKernelCheck
{
	inline int64 UlpDistance(const float A, const float B)
	{
		const auto Ordered = [](const float Value)
		{
			const int64 Bits = int64(int32(BitsOf(Value)));
			return Bits < 0 ? int64(INT32_MIN) - Bits : Bits;
		};
		const int64 Distance = Ordered(A) - Ordered(B);
		return Distance < 0 ? -Distance : Distance;
	}

	inline float AsFloat(const uint32 Bits)
	{
		float Value;
		std::memcpy(&Value, &Bits, 4);
		return Value;
	}

	inline uint32 AsBits(const float Value)
	{
		return uint32(BitsOf(Value));
	}
}

inline void CheckComputeNodeKernel(const FComputeNodeKernelCheck& Check, const EVoxelKernelTarget Target, const uint32 Seed = 1)
{
	using namespace VoxelComputeNodeKernelCheck;
	const FVoxelKernelTargetInfo Info = GetKernelTargetInfo(Target);
	const int32 NumIn = int32(Check.InputBytes.size());
	const uint32 AllConstant = (1u << NumIn) - 1;
	std::mt19937 Random(Seed);
	for (uint32 Mix = 0; Mix <= AllConstant; Mix++)
	{
		std::vector<int32> Counts = KernelTestCounts(Info.Lanes);
		if (Mix != 0 && Mix != AllConstant)
		{
			Counts = {2 * Info.Lanes + 3};
		}
		for (const int32 Num : Counts)
		{
			std::vector<std::vector<uint32>> Values(NumIn);
			std::vector<TVoxelGuardedArray<uint32>> Words;
			std::vector<TVoxelGuardedArray<uint8>> Bytes;
			Words.reserve(NumIn);
			Bytes.reserve(NumIn);
			std::vector<VoxelKernels::FVoxelInputBuffer> Buffers(NumIn);
			for (int32 Input = 0; Input < NumIn; Input++)
			{
				const bool bConstant = (Mix >> Input) & 1;
				Values[Input].resize(size_t(Num <= 0 ? 0 : bConstant ? 1 : Num));
				for (uint32& Value : Values[Input])
				{
					Value = Check.Generate(Random, Input);
				}
				const uint8 Flag = uint8((bConstant ? 1 : 0) | ((Input & 1) << 1));
				if (Check.InputBytes[Input] == 1)
				{
					std::vector<uint8> Narrow(Values[Input].begin(), Values[Input].end());
					for (size_t Index = 0; Index < Narrow.size(); Index++)
					{
						Values[Input][Index] = Narrow[Index];
					}
					Bytes.push_back(TVoxelGuardedArray<uint8>::From(Narrow));
					Buffers[Input] = {Bytes.back().GetData(), Flag};
				}
				else
				{
					Words.push_back(TVoxelGuardedArray<uint32>::From(Values[Input]));
					Buffers[Input] = {Words.back().GetData(), Flag};
				}
			}
			std::vector<TVoxelGuardedArray<uint32>> Outputs;
			std::vector<void*> OutputPointers;
			for (int32 Output = 0; Output < Check.NumOutputs; Output++)
			{
				Outputs.emplace_back(Num);
				OutputPointers.push_back(Outputs.back().GetData());
			}

			Check.Kernel.Get(Target)(Buffers.data(), OutputPointers.data(), Num);

			int32 NumFailures = 0;
			std::vector<uint32> Element(NumIn);
			std::vector<uint32> Expected(Check.NumOutputs);
			for (int32 Index = 0; Index < Num && NumFailures < 3; Index++)
			{
				for (int32 Input = 0; Input < NumIn; Input++)
				{
					Element[Input] = Values[Input][((Mix >> Input) & 1) ? 0 : Index];
				}
				Check.Reference(Info.bFused, Element.data(), Expected.data());
				for (int32 Output = 0; Output < Check.NumOutputs; Output++)
				{
					const uint32 Actual = Outputs[Output][Index];
					bool bMatches = Actual == Expected[Output];
					if (!bMatches && Check.bFloatOutputs)
					{
						const float A = AsFloat(Actual);
						const float E = AsFloat(Expected[Output]);
						bMatches = (std::isnan(A) && std::isnan(E)) || (!std::isnan(A) && !std::isnan(E) && UlpDistance(A, E) <= Check.MaxUlps);
					}
					if (!bMatches)
					{
						std::string InputText;
						for (int32 Input = 0; Input < NumIn; Input++)
						{
							char Text[64];
							std::snprintf(Text, sizeof(Text), " %08x(%g)", Element[Input], double(AsFloat(Element[Input])));
							InputText += Text;
						}
						ADD_FAILURE() << Check.Name << " (" << Info.Name << ") output " << Output << " at " << Index << " of " << Num
							<< ", constant mix " << Mix << ", inputs" << InputText << ": got 0x" << std::hex << Actual << " (" << AsFloat(Actual)
							<< "), expected 0x" << Expected[Output] << " (" << AsFloat(Expected[Output]) << ")" << std::dec;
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
