#pragma once

#include "VoxelElementwiseKernelTest.h"
#include "Kernels/VoxelGraphKernelTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// What the compute-node kernel tests share: a fixture over the targets that calls a kernel with its inputs on
// guarded pages (Varying or Constant, with the flag byte to pass), and the differential harness bound to the
// kernels' FVoxelInputBuffer records, with the inputs every node is tried on.
using VoxelKernels::FVoxelInputBuffer;
using VoxelElementwiseTest::SpecialOrUniform;

namespace
{
	typedef void (FComputeNodeKernel)(const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	class FComputeNodeKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One call with the given constant flags; returns the outputs. Inputs sit on guarded pages.
		template <typename TOut, typename... TIns>
		std::vector<TOut> Call(const TVoxelKernel<FComputeNodeKernel>& Kernel, const int32 Num, const std::pair<std::vector<TIns>, uint8>&... Inputs)
		{
			return CallMany<TOut, 1>(Kernel, Num, Inputs...)[0];
		}

		// Every output of a call with Num elements; Outputs[j] element i is Result[j][i].
		template <typename TOut, int32 NumOut, typename... TIns>
		std::vector<std::vector<TOut>> CallMany(const TVoxelKernel<FComputeNodeKernel>& Kernel, const int32 Num, const std::pair<std::vector<TIns>, uint8>&... Inputs)
		{
			std::vector<FVoxelInputBuffer> Buffers;
			std::vector<std::shared_ptr<void>> Keep;
			(
				[&]
				{
					auto Array = std::make_shared<TVoxelGuardedArray<TIns>>(TVoxelGuardedArray<TIns>::From(Inputs.first));
					Buffers.push_back({Array->GetData(), Inputs.second});
					Keep.push_back(Array);
				}(),
				...);
			std::vector<TVoxelGuardedArray<TOut>> Arrays;
			void* Outputs[NumOut];
			for (int32 Output = 0; Output < NumOut; Output++)
			{
				Arrays.emplace_back(Num);
				Outputs[Output] = Arrays.back().GetData();
			}
			Kernel.Get(GetParam())(Buffers.data(), Outputs, Num);
			std::vector<std::vector<TOut>> Result;
			for (const TVoxelGuardedArray<TOut>& Array : Arrays)
			{
				Result.emplace_back(Array.GetData(), Array.GetData() + Array.Num());
			}
			return Result;
		}
	};

	template <typename T>
	std::pair<std::vector<T>, uint8> Varying(std::vector<T> Values)
	{
		return {std::move(Values), 0};
	}

	template <typename T>
	std::pair<std::vector<T>, uint8> Constant(const T Value, const uint8 Flag = 1)
	{
		return {std::vector<T>{Value}, Flag};
	}

	// Compute-node kernels through the differential harness: the harness's input arrays and flags become
	// FVoxelInputBuffer records; ByteInput and IntInput name an input the kernel takes as bytes or as int32
	// words, converted element by element onto guarded memory.
	template <typename TIn, typename TOut, int32 NumIn, int32 NumOut = 1>
	TVoxelElementwiseCase<TIn, TOut, NumIn, NumOut> NodeCases(const std::string& Name, const TVoxelKernel<FComputeNodeKernel>& Kernel,
		std::function<void(bool bFused, const TIn* In, TOut* Out)> Reference, std::function<TIn(std::mt19937&, int32)> Generate, const int32 ByteInput = -1, const int32 IntInput = -1)
	{
		TVoxelElementwiseCase<TIn, TOut, NumIn, NumOut> Case;
		Case.Name = Name;
		Case.bExactNaN = true;
		Case.Run = [Kernel, ByteInput, IntInput](const EVoxelKernelTarget Target, const TIn* const* Inputs, const uint8* Flags, TOut* const* Outputs, const int32 Num)
		{
			FVoxelInputBuffer Buffers[NumIn];
			std::vector<TVoxelGuardedArray<uint8>> Bytes;
			std::vector<TVoxelGuardedArray<int32>> Ints;
			Bytes.reserve(1);
			Ints.reserve(1);
			for (int32 Input = 0; Input < NumIn; Input++)
			{
				Buffers[Input] = {Inputs[Input], Flags[Input]};
				const size_t Count = size_t(Num <= 0 ? 0 : (Flags[Input] & 1) ? 1 : Num);
				if (Input == ByteInput)
				{
					std::vector<uint8> Values(Count);
					for (size_t Index = 0; Index < Count; Index++)
					{
						Values[Index] = uint8(Inputs[Input][Index]);
					}
					Bytes.push_back(TVoxelGuardedArray<uint8>::From(Values));
					Buffers[Input].Data = Bytes.back().GetData();
				}
				if (Input == IntInput)
				{
					std::vector<int32> Values(Count);
					for (size_t Index = 0; Index < Count; Index++)
					{
						Values[Index] = int32(Inputs[Input][Index]);
					}
					Ints.push_back(TVoxelGuardedArray<int32>::From(Values));
					Buffers[Input].Data = Ints.back().GetData();
				}
			}
			void* Out[NumOut];
			for (int32 Output = 0; Output < NumOut; Output++)
			{
				Out[Output] = Outputs[Output];
			}
			Kernel.Get(Target)(Buffers, Out, Num);
		};
		Case.Reference = Reference;
		Case.Generate = Generate;
		return Case;
	}

	template <typename TIn, typename TOut, int32 NumIn>
	TVoxelElementwiseCase<TIn, TOut, NumIn, 1> NodeCase(const std::string& Name, const TVoxelKernel<FComputeNodeKernel>& Kernel,
		std::function<TOut(bool bFused, const TIn* In)> Reference, std::function<TIn(std::mt19937&, int32)> Generate, const int32 ByteInput = -1, const int32 IntInput = -1)
	{
		return NodeCases<TIn, TOut, NumIn>(Name, Kernel, [Reference](const bool bFused, const TIn* In, TOut* Out) { Out[0] = Reference(bFused, In); }, Generate, ByteInput, IntInput);
	}

	// The same case with any NaN matching any NaN, for kernels whose NaN payloads are not specified.
	template <typename TIn, typename TOut, int32 NumIn, int32 NumOut>
	TVoxelElementwiseCase<TIn, TOut, NumIn, NumOut> AnyNaN(TVoxelElementwiseCase<TIn, TOut, NumIn, NumOut> Case)
	{
		Case.bExactNaN = false;
		return Case;
	}

	[[maybe_unused]] uint8 BoolByte(std::mt19937& Random)
	{
		static const uint8 Bytes[] = {0, 1, 2, 3, 0xFE, 0xFF, 0x80, 0x81};
		return Bytes[Random() % 8];
	}

	template <typename T>
	T Number(std::mt19937& Random)
	{
		if constexpr (std::is_same_v<T, float>)
		{
			return Random() % 4 == 0 ? float(int32(Random() % 7) - 3) : SpecialOrUniform(Random, 100.0f);
		}
		else if constexpr (std::is_same_v<T, double>)
		{
			return Random() % 4 == 0 ? double(int32(Random() % 7) - 3) : double(SpecialOrUniform(Random, 100.0f)) * (1.0 + 1e-12 * (Random() % 1000));
		}
		else
		{
			static const T Extremes[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(-1), T(1), T(5), T(-5)};
			if (Random() % 3 == 0)
			{
				return Extremes[Random() % 7];
			}
			return T(int64((uint64(Random()) << 32) | Random()) >> (Random() % 63));
		}
	}
}
