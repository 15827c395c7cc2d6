#include "Kernels/VoxelComputeNodeNoiseKernels.h"
#include "Kernels/VoxelComputeNodeRandomKernels.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

using VoxelKernels::FVoxelInputBuffer;

VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeRandom)

namespace
{
	typedef void (FComputeNodeKernel)(const FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

	struct FEntryCase
	{
		TVoxelKernel<FComputeNodeKernel> Kernel;
		int32 NumInputs;
		int32 NumOutputs;
		// Inputs that hold seeds (any 32 bits) rather than floats.
		std::vector<int32> SeedInputs;
		// The byte input of the random vector's Type, -1 for none.
		int32 TypeInput = -1;
	};

	// The entry points of the random kernel file, with the inputs and outputs their nodes pass (the noise file's
	// have their own level test).
	const std::vector<FEntryCase>& EntryCases()
	{
		static const std::vector<FEntryCase> Cases = {
			{VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandFloat), 3, 1, {0}},
			{VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandomVector), 8, 3, {7}, 6},
			{VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandomRotator), 7, 4, {6}},
		};
		return Cases;
	}

	// Every output word of one call over Num elements, with Inputs[i] varying.
	std::vector<uint32> RunKernel(FComputeNodeKernel* Kernel, const FEntryCase& Case, const std::vector<std::vector<uint32>>& Inputs, const int32 Num)
	{
		std::vector<FVoxelInputBuffer> Buffers;
		for (const std::vector<uint32>& Input : Inputs)
		{
			Buffers.push_back({Input.data(), 0});
		}
		std::vector<uint32> Words(size_t(Case.NumOutputs * Num));
		std::vector<void*> Outputs;
		for (int32 Output = 0; Output < Case.NumOutputs; Output++)
		{
			Outputs.push_back(Words.data() + Output * Num);
		}
		Kernel(Buffers.data(), Outputs.data(), Num);
		return Words;
	}

	// Restores a kernel file's cached level when the test is done with it.
	struct FScopedLevel
	{
		std::atomic<int32>& Level;
		int32 Saved;

		explicit FScopedLevel(std::atomic<int32>& InLevel)
			: Level(InLevel), Saved(InLevel.load())
		{
		}
		~FScopedLevel()
		{
			Level.store(Saved);
		}
	};
}

// Each entry point hands its arguments unchanged to the variant its file's cached level selects: at every
// level from 2 to 9 its outputs are those of that variant, over a whole step and a partial one.
TEST(RandomKernelEntryTest, EachLevelRunsItsVariant)
{
	if (GetMachineKernelLevel() < VoxelKernels::LevelAvx512Skx)
	{
		KAVRI_SKIP_WITHOUT_CPU_FEATURES(GetKernelTargetInfo(EVoxelKernelTarget::Avx512Skx).Features) << ", which the avx512skx variant needs: every level's variant is run";
	}
	FScopedLevel Random(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeRandom));
	constexpr int32 Num = 11;
	std::mt19937 Generator(20);
	for (const FEntryCase& Case : EntryCases())
	{
		std::vector<std::vector<uint32>> Inputs(size_t(Case.NumInputs), std::vector<uint32>(Num));
		for (int32 Input = 0; Input < Case.NumInputs; Input++)
		{
			const bool bSeed = std::find(Case.SeedInputs.begin(), Case.SeedInputs.end(), Input) != Case.SeedInputs.end();
			for (uint32& Word : Inputs[Input])
			{
				Word = bSeed ? uint32(Generator()) : uint32(BitsOf(std::uniform_real_distribution<float>(0.5f, 40.0f)(Generator)));
			}
			if (Input == Case.TypeInput)
			{
				// One Type byte per element, mixing the three cases.
				uint8* Types = reinterpret_cast<uint8*>(Inputs[Input].data());
				for (int32 Element = 0; Element < Num; Element++)
				{
					Types[Element] = uint8(Generator() % 3);
				}
			}
		}
		const int32 VariantOfLevel[] = {-1, -1, 0, 1, 2, 2, 2, 3, 3, 3};
		for (int32 Level = 2; Level <= 9; Level++)
		{
			VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeRandom).store(Level);
			const std::vector<uint32> Entry = RunKernel(Case.Kernel.Entry, Case, Inputs, Num);
			EXPECT_EQ(Entry, RunKernel(Case.Kernel.Variants[VariantOfLevel[Level]], Case, Inputs, Num)) << Case.Kernel.Name << " at level " << Level;
		}
	}
}

// The two files keep their own levels: probing one leaves the other as it was.
TEST(RandomKernelEntryTest, EachFileProbesForItself)
{
	FScopedLevel Noise(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise));
	FScopedLevel Random(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeRandom));
	VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).store(-1);
	VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeRandom).store(-1);
	const uint32 A = 1, B = 0;
	uint32 Out = 0;
	const FVoxelInputBuffer Inputs[] = {{&A, 1}, {&B, 1}};
	void* const Outputs[] = {&Out};
	VoxelNode_VoxelComputeNode_MixSeeds(Inputs, Outputs, 1);
	EXPECT_EQ(Out, 0x2FEF5C8Fu);
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).load(), GetMachineKernelLevel());
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeRandom).load(), -1);
}
