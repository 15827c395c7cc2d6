#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"
#include "Kernels/VoxelComputeNodeArithmeticKernels.h"
#include "Kernels/VoxelComputeNodeClampKernels.h"
#include "Kernels/VoxelComputeNodeComparisonKernels.h"
#include "Kernels/VoxelCpuFeatures.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

// Where an element-wise call's buffers lie decides which of its elements run in the aligned whole steps
// and which in the staged steps around them. Neither may change a bit of the result (NaN signs and
// payloads included) nor touch a byte outside the outputs' Num elements, at any count around a step.
// Nor may writing the outputs past the caches, which large calls do: every case runs with ordinary
// stores and again with every store that may be streamed streamed.

using VoxelKernels::FVoxelInputBuffer;

namespace
{
	// One call on raw element bytes: Inputs[i] and Outputs[o] point at Num elements each (or at one for a
	// constant input, bit i of ConstantMask).
	typedef std::function<void(EVoxelKernelTarget Target, const void* const* Inputs, uint32 ConstantMask, void* const* Outputs, int32 Num)> FCall;

	struct FPlacementCase
	{
		std::string Name;
		std::vector<int32> InputBytes;
		std::vector<int32> OutputBytes;
		FCall Call;
		// The kernel of the other form of the same operation, which must give the same bits; may be empty.
		FCall SameAs;
		uint32 ConstantMask = 0;
	};

	template <typename TFunction>
	FCall Node(const TVoxelKernel<TFunction>& Kernel, const int32 NumInputs)
	{
		return [Kernel, NumInputs](const EVoxelKernelTarget Target, const void* const* Inputs, const uint32 ConstantMask, void* const* Outputs, const int32 Num)
		{
			std::vector<FVoxelInputBuffer> Buffers;
			for (int32 Input = 0; Input < NumInputs; Input++)
			{
				Buffers.push_back({Inputs[Input], uint8((ConstantMask >> Input) & 1)});
			}
			Kernel.Get(Target)(Buffers.data(), Outputs, Num);
		};
	}

	// A buffer-math kernel of two inputs of T, each constant by its bit of the mask.
	template <typename T, typename TFunction>
	FCall Binary(const TVoxelKernel<TFunction>& Kernel)
	{
		return [Kernel](const EVoxelKernelTarget Target, const void* const* In, const uint32 Constant, void* const* Out, const int32 Num)
		{
			Kernel.Get(Target)(static_cast<const T*>(In[0]), uint8(Constant & 1), static_cast<const T*>(In[1]), uint8((Constant >> 1) & 1), static_cast<T*>(Out[0]), Num);
		};
	}

	// Floats and doubles: ordinary values and NaNs of both signs and several payloads, so that a step that
	// ordered two NaN operands its own way shows; other widths get random bits.
	void FillElements(std::mt19937& Random, const int32 ElementBytes, uint8* Bytes, const int32 Num)
	{
		static const uint32 FloatNaNs[] = {0x7FC00000u, 0xFFC00000u, 0x7FC00001u, 0xFFC12345u, 0xFFFFFFFFu, 0x7F800001u};
		static const uint64 DoubleNaNs[] = {0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF8000000000001ull, 0xFFF80000DEADBEEFull};
		for (int32 Index = 0; Index < Num; Index++)
		{
			const bool bNaN = Random() % 3 == 0;
			if (ElementBytes == 4)
			{
				const float Value = std::uniform_real_distribution<float>(-4.0f, 4.0f)(Random);
				const uint32 Bits = bNaN ? FloatNaNs[Random() % 6] : BitsOf(Value);
				std::memcpy(Bytes + Index * 4, &Bits, 4);
			}
			else if (ElementBytes == 8)
			{
				const double Value = std::uniform_real_distribution<double>(-4.0, 4.0)(Random);
				const uint64 Bits = bNaN ? DoubleNaNs[Random() % 4] : BitsOf(Value);
				std::memcpy(Bytes + Index * 8, &Bits, 8);
			}
			else
			{
				Bytes[Index] = uint8(Random());
			}
		}
	}

	// A buffer of Num elements starting Offset bytes (rounded down to a whole element) past a 64-byte
	// boundary, between canary bytes.
	class FPlacedBuffer
	{
	public:
		static constexpr int32 Guard = 64;
		static constexpr uint8 Canary = 0xA5;

		FPlacedBuffer(const int32 ElementBytes, const int32 Num, const int32 Offset)
			: Storage(size_t(2 * Guard + 64 + (Num > 0 ? Num : 0) * ElementBytes), Canary)
			, Bytes(size_t(Num > 0 ? Num : 0) * ElementBytes)
		{
			uint8* Aligned = reinterpret_cast<uint8*>((reinterpret_cast<uintptr_t>(Storage.data()) + Guard + 63) / 64 * 64);
			Data = Aligned + Offset / ElementBytes * ElementBytes;
		}

		uint8* Data = nullptr;

		// True when no byte outside the elements changed.
		bool CanariesIntact() const
		{
			for (size_t Index = 0; Index < Storage.size(); Index++)
			{
				const uint8* Byte = Storage.data() + Index;
				if ((Byte < Data || Byte >= Data + Bytes) && *Byte != Canary)
				{
					return false;
				}
			}
			return true;
		}

	private:
		std::vector<uint8> Storage;
		size_t Bytes;
	};

	std::vector<FPlacementCase> PlacementCases()
	{
		std::vector<FPlacementCase> Cases;
		// Of two NaN operands the first one's comes out of an add or a multiply, in every copy of the step.
		const FCall AddNode = Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Float), 2);
		const FCall AddBuffer = Binary<float>(VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Add_Float));
		const FCall AddDoubleNode = Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Add_Double), 2);
		const FCall AddDoubleBuffer = Binary<double>(VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Add_Double));
		const FCall MultiplyNode = Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Float), 2);
		const FCall MultiplyBuffer = Binary<float>(VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Multiply));
		Cases.push_back({"Add_Float node", {4, 4}, {4}, AddNode, AddBuffer});
		Cases.push_back({"Add_Float node, constant B", {4, 4}, {4}, AddNode, AddBuffer, 2});
		Cases.push_back({"Add_Float buffer math", {4, 4}, {4}, AddBuffer, AddNode});
		Cases.push_back({"Add_Double node", {8, 8}, {8}, AddDoubleNode, AddDoubleBuffer});
		Cases.push_back({"Add_Double buffer math, constant A", {8, 8}, {8}, AddDoubleBuffer, AddDoubleNode, 1});
		Cases.push_back({"Multiply_Float node", {4, 4}, {4}, MultiplyNode, MultiplyBuffer});
		Cases.push_back({"Multiply buffer math", {4, 4}, {4}, MultiplyBuffer, MultiplyNode});
		Cases.push_back({"Multiply_Double node", {8, 8}, {8}, Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Multiply_Double), 2), {}});
		Cases.push_back({"Min_Int32 node", {4, 4}, {4}, Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Min_Int32), 2), {}});
		Cases.push_back({"Clamp_Float node, constant bounds", {4, 4, 4}, {4}, Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Clamp_Float), 3), {}, 6});
		Cases.push_back({"Less_Float node", {4, 4}, {1}, Node(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Less_Float), 2), {}});
		Cases.push_back({"Normalize_float3", {4, 4, 4}, {4, 4, 4},
			[](const EVoxelKernelTarget Target, const void* const* In, uint32, void* const* Out, const int32 Num)
			{
				VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Normalize_float3).Get(Target)(static_cast<const float*>(In[0]), 0, static_cast<const float*>(In[1]), 0,
					static_cast<const float*>(In[2]), 0, static_cast<float*>(Out[0]), static_cast<float*>(Out[1]), static_cast<float*>(Out[2]), Num);
			},
			{}});
		// Four outputs, each with its own placement.
		Cases.push_back({"Combine", {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4},
			[](const EVoxelKernelTarget Target, const void* const* In, uint32, void* const* Out, const int32 Num)
			{
				const auto F = [In](const int32 Index) { return static_cast<const float*>(In[Index]); };
				VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Combine).Get(Target)(F(0), 0, F(1), 0, F(2), 0, F(3), 0, F(4), 0, F(5), 0, F(6), 0, F(7), 0,
					static_cast<float*>(Out[0]), static_cast<float*>(Out[1]), static_cast<float*>(Out[2]), static_cast<float*>(Out[3]), Num);
			},
			{}});
		Cases.push_back({"FloatToDouble", {4}, {8},
			[](const EVoxelKernelTarget Target, const void* const* In, uint32, void* const* Out, const int32 Num)
			{
				VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_FloatToDouble).Get(Target)(static_cast<const float*>(In[0]), static_cast<double*>(Out[0]), Num);
			},
			{}});
		return Cases;
	}

	// Lowers a kernel threshold to 0 while alive (with bLower), so that every call takes the path of a
	// large one: streamed stores for GKernelStreamingStoreBytes, a main loop from element 0 for
	// GKernelAlignedLoopBytes. Restores the threshold after.
	class FLoweredThreshold
	{
	public:
		FLoweredThreshold(std::atomic<int64>& InThreshold, const bool bLower)
			: Threshold(InThreshold)
			, Saved(InThreshold.load())
		{
			if (bLower)
			{
				Threshold.store(0);
			}
		}
		~FLoweredThreshold()
		{
			Threshold.store(Saved);
		}
		FLoweredThreshold(const FLoweredThreshold&) = delete;
		FLoweredThreshold& operator=(const FLoweredThreshold&) = delete;

	private:
		std::atomic<int64>& Threshold;
		const int64 Saved;
	};

	class FElementwiseStepKernelTest : public FVoxelKernelTargetTest
	{
	};

	TEST(ElementwiseStepKernelTest, ThresholdsAreTheProcessorsCaches)
	{
		// Set before main (its initialiser lives in a static library, which links it only as part of an
		// object something uses), so that outputs which fit the largest cache keep ordinary stores.
		const int64 Largest = VoxelKernels::ReadLargestCacheBytes();
		EXPECT_EQ(VoxelKernels::GKernelStreamingStoreBytes.load(), Largest > 0 ? Largest : int64(32) << 20);
		// And the aligned-loop threshold is the core's own cache, no larger than the largest one.
		const int64 Core = VoxelKernels::ReadCoreCacheBytes();
		EXPECT_LE(Core, Largest);
		EXPECT_EQ(VoxelKernels::GKernelAlignedLoopBytes.load(), Core > 0 ? Core : int64(512) << 10);
	}

	TEST_P(FElementwiseStepKernelTest, ResultsHangOnlyOnInputsAndCount)
	{
		const int32 W = Lanes();
		// Empty, one element, around one step and around the four steps of one packed bool store, and
		// long enough for an aligned main loop between a head and a tail.
		const std::vector<int32> Counts = {0, 1, W - 1, W, W + 1, 4 * W - 1, 4 * W + 1, 16 * W + 3};
		for (const FPlacementCase& Case : PlacementCases())
		{
			const int32 NumInputs = int32(Case.InputBytes.size());
			const int32 NumOutputs = int32(Case.OutputBytes.size());
			for (const int32 Num : Counts)
			{
				std::mt19937 Random(uint32(Num) * 31 + 7);
				std::vector<std::vector<uint8>> Values(static_cast<size_t>(NumInputs));
				for (int32 Input = 0; Input < NumInputs; Input++)
				{
					const int32 Count = (Case.ConstantMask >> Input) & 1 ? 1 : Num;
					Values[size_t(Input)].resize(size_t(Count > 0 ? Count : 0) * size_t(Case.InputBytes[size_t(Input)]));
					FillElements(Random, Case.InputBytes[size_t(Input)], Values[size_t(Input)].data(), Count);
				}

				// Every element start of the outputs within a 64-byte line, with the inputs on other starts of
				// their own; streamed stores, and a main loop from element 0, must give the bytes of
				// ordinary stores from an aligned step.
				std::vector<std::vector<uint8>> Expected;
				for (int32 Pass = 0; Pass < 64 * 3; Pass += 4)
				{
					const int32 Offset = Pass % 64;
					const bool bStreamed = Pass / 64 == 1;
					const bool bUnaligned = Pass / 64 == 2;
					const FLoweredThreshold Streaming(VoxelKernels::GKernelStreamingStoreBytes, bStreamed);
					const FLoweredThreshold Unaligned(VoxelKernels::GKernelAlignedLoopBytes, bUnaligned);
					std::vector<FPlacedBuffer> Inputs;
					std::vector<const void*> InputPointers;
					for (int32 Input = 0; Input < NumInputs; Input++)
					{
						const int32 Count = (Case.ConstantMask >> Input) & 1 ? 1 : Num;
						Inputs.emplace_back(Case.InputBytes[size_t(Input)], Count, (Offset * (Input + 3) + 4 * Input) % 64);
						// No copy for an empty input: memcpy takes no null source, even for 0 bytes.
						if (!Values[size_t(Input)].empty())
						{
							std::memcpy(Inputs.back().Data, Values[size_t(Input)].data(), Values[size_t(Input)].size());
						}
						InputPointers.push_back(Inputs.back().Data);
					}
					std::vector<FPlacedBuffer> Outputs;
					std::vector<void*> OutputPointers;
					for (int32 Output = 0; Output < NumOutputs; Output++)
					{
						Outputs.emplace_back(Case.OutputBytes[size_t(Output)], Num, (Offset + Offset / 4 + 12 * Output) % 64);
						OutputPointers.push_back(Outputs.back().Data);
					}

					Case.Call(GetParam(), InputPointers.data(), Case.ConstantMask, OutputPointers.data(), Num);

					for (int32 Output = 0; Output < NumOutputs; Output++)
					{
						const size_t Bytes = size_t(Num > 0 ? Num : 0) * size_t(Case.OutputBytes[size_t(Output)]);
						const std::vector<uint8> Result(Outputs[size_t(Output)].Data, Outputs[size_t(Output)].Data + Bytes);
						const char* const Stores = bStreamed ? " (streamed)" : bUnaligned ? " (unaligned loop)" : "";
						ASSERT_TRUE(Outputs[size_t(Output)].CanariesIntact()) << Case.Name << ": output " << Output << " written outside its " << Num << " elements at offset " << Offset << Stores;
						if (Pass == 0)
						{
							Expected.push_back(Result);
						}
						else
						{
							ASSERT_EQ(Result, Expected[size_t(Output)]) << Case.Name << ": output " << Output << " of " << Num << " elements differs at offset " << Offset << Stores;
						}
					}
				}

				if (Case.SameAs)
				{
					std::vector<const void*> InputPointers;
					for (const std::vector<uint8>& Input : Values)
					{
						InputPointers.push_back(Input.data());
					}
					std::vector<uint8> Other(Expected[0].size());
					void* const OtherPointer = Other.data();
					Case.SameAs(GetParam(), InputPointers.data(), Case.ConstantMask, &OtherPointer, Num);
					EXPECT_EQ(Other, Expected[0]) << Case.Name << ": the other form of the operation differs for " << Num << " elements";
				}
			}
		}
	}

	INSTANTIATE_TEST_SUITE_P(Targets, FElementwiseStepKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
}
