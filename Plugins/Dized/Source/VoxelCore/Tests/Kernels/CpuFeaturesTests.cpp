/*
 * Checks how a processor's feature bits become a kernel level and how that level picks the kernel
 * variant that runs. Hand-built register sets go through the classifier first, then the real
 * processor's reading is compared with the compiler's probe. The later tests write the per-file
 * atomic levels directly, where -1 means not probed yet, and watch which variant runs, when a
 * probe happens, and what unsupported levels do. Those levels are shared by the whole process, so
 * tests that store to them in-process first set up a scoped guard.
 */
#include "Kernels/VoxelCpuFeatures.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "Kernels/VoxelArrayUtilitiesKernels.h"
#include "Kernels/VoxelAABBTreeKernels.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

VOXEL_DECLARE_KERNEL_FILE_LEVEL(ArrayUtilities)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelAABBTree)

namespace
{
	constexpr uint32 Bit(const int32 Index)
	{
		return 1u << Index;
	}

	// The builders below form a chain, each adding CPUID bits to the one before. They OR into
	// fields not set here, so a default-constructed set has to start at zero.
	FVoxelCpuFeatures Sse2Only()
	{
		FVoxelCpuFeatures F;
		F.Leaf1Edx = Bit(26);
		return F;
	}

	FVoxelCpuFeatures Sse41Only()
	{
		FVoxelCpuFeatures F = Sse2Only();
		F.Leaf1Ecx |= Bit(19);
		return F;
	}

	// POPCNT (bit 23) is set along with SSE4.2 (bit 20) because level 2 needs both; without it the
	// table expects level 1.
	FVoxelCpuFeatures Sse42()
	{
		FVoxelCpuFeatures F = Sse41Only();
		F.Leaf1Ecx |= Bit(20) | Bit(23);
		return F;
	}

	// The AVX bit (28) is not enough by itself: OSXSAVE (27) and XCR0 must show that the operating
	// system saves the registers. 0x7 sets the x87, XMM and YMM state bits.
	FVoxelCpuFeatures Avx()
	{
		FVoxelCpuFeatures F = Sse42();
		F.Leaf1Ecx |= Bit(27) | Bit(28);
		F.Xcr0 = 0x7;
		return F;
	}

	// AVX2 with everything the 8-lane fused variants are built with.
	FVoxelCpuFeatures Avx2()
	{
		FVoxelCpuFeatures F = Avx();
		F.Leaf1Ecx |= Bit(12) | Bit(29) | Bit(30);
		F.Leaf7Ebx |= Bit(3) | Bit(5);
		F.LeafExt1Ecx |= Bit(5);
		return F;
	}

	// XCR0 grows from 0x7 to 0xE7, which adds bits 5 to 7 for the opmask and ZMM state. With any
	// of them clear, the table expects a fall back to level 4.
	FVoxelCpuFeatures Avx512Skx()
	{
		FVoxelCpuFeatures F = Avx2();
		F.Leaf7Ebx |= Bit(16) | Bit(17) | Bit(28) | Bit(30) | Bit(31);
		F.Xcr0 = 0xE7;
		return F;
	}

	FVoxelCpuFeatures Level8()
	{
		FVoxelCpuFeatures F = Avx512Skx();
		F.Leaf7Ecx |= Bit(6) | Bit(8) | Bit(9) | Bit(10) | Bit(11) | Bit(12) | Bit(14);
		return F;
	}

	FVoxelCpuFeatures Level9()
	{
		FVoxelCpuFeatures F = Level8();
		// Leaf 7 reports its highest subleaf in EAX, so 1 marks the subleaf 1 bits set next as
		// valid.
		F.Leaf7Eax = 1;
		F.Leaf7Sub1Eax |= Bit(4) | Bit(5);
		F.Leaf7Edx |= Bit(22) | Bit(23) | Bit(24) | Bit(25);
		return F;
	}

	// Takes the set by value, so a case can clear or add bits in its own copy and return it as an
	// expression inside the table.
	template <typename FEdit>
	FVoxelCpuFeatures Edit(FVoxelCpuFeatures F, FEdit EditFeatures)
	{
		EditFeatures(F);
		return F;
	}

	struct FLevelCase
	{
		const char* Name;
		FVoxelCpuFeatures Features;
		int32 Level;
	};
}

TEST(CpuFeaturesTest, ClassifierGivesTheLevelOfEachFeatureSet)
{
	// A missing lower feature caps the result however many higher bits are set: the level-8 set
	// without POPCNT gives 1, and without FMA gives 3, since FMA is needed for AVX2 as well as
	// AVX-512.
	const FLevelCase Cases[] = {
		{"no SSE at all", FVoxelCpuFeatures{}, -1},
		{"SSE2 only", Sse2Only(), 0},
		{"SSE4.1 only", Sse41Only(), 1},
		{"SSE4.2", Sse42(), 2},
		{"AVX", Avx(), 3},
		{"AVX with XCR0 bit 2 clear", Edit(Avx(), [](auto& F) { F.Xcr0 = 0x3; }), 2},
		{"AVX with OSXSAVE clear", Edit(Avx(), [](auto& F) { F.Leaf1Ecx &= ~Bit(27); F.Xcr0 = 0; }), 2},
		{"AVX2, F16C and RDRAND", Avx2(), 4},
		{"AVX2 without RDRAND", Edit(Avx2(), [](auto& F) { F.Leaf1Ecx &= ~Bit(30); }), 3},
		{"AVX2 without F16C", Edit(Avx2(), [](auto& F) { F.Leaf1Ecx &= ~Bit(29); }), 3},
		{"AVX2 and AVX-VNNI", Edit(Avx2(), [](auto& F) { F.Leaf7Eax = 1; F.Leaf7Sub1Eax = Bit(4); }), 5},
		{"AVX-512 F CD DQ BW VL", Avx512Skx(), 7},
		{"AVX-512 with the level-8 set", Level8(), 8},
		{"AVX-512 with the level-8 and level-9 sets", Level9(), 9},
		{"AVX-512 with the level-9 set but not level 8",
			Edit(Level9(), [](auto& F) { F.Leaf7Ecx &= ~Bit(10); }), 7},
		{"AVX-512 without opmask and ZMM state (XCR0 bits 5 to 7 clear)",
			Edit(Avx512Skx(), [](auto& F) { F.Xcr0 = 0x7; }), 4},
		{"AVX-512 with only XCR0 bit 7 clear", Edit(Avx512Skx(), [](auto& F) { F.Xcr0 = 0x67; }), 4},
		{"AVX-512 F CD PF ER without DQ BW VL",
			Edit(Avx512Skx(), [](auto& F) { F.Leaf7Ebx &= ~(Bit(17) | Bit(30) | Bit(31)); F.Leaf7Ebx |= Bit(26) | Bit(27); }), 6},
		{"AVX-512 F alone falls through to the AVX levels",
			Edit(Avx512Skx(), [](auto& F) { F.Leaf7Ebx &= ~(Bit(17) | Bit(28) | Bit(30) | Bit(31)); }), 4},
		// Tests the level table leaves out: no variant may meet an instruction the processor lacks.
		{"AVX-VNNI without AVX2", Edit(Avx(), [](auto& F) { F.Leaf7Eax = 1; F.Leaf7Sub1Eax = Bit(4); }), 3},
		{"AVX2 without FMA", Edit(Avx2(), [](auto& F) { F.Leaf1Ecx &= ~Bit(12); }), 3},
		{"AVX2 without BMI1", Edit(Avx2(), [](auto& F) { F.Leaf7Ebx &= ~Bit(3); }), 3},
		{"AVX2 without LZCNT", Edit(Avx2(), [](auto& F) { F.LeafExt1Ecx = 0; }), 3},
		{"AVX-512 without FMA", Edit(Level8(), [](auto& F) { F.Leaf1Ecx &= ~Bit(12); }), 3},
		{"AVX-512 without POPCNT", Edit(Level8(), [](auto& F) { F.Leaf1Ecx &= ~Bit(23); }), 1},
		{"AVX without POPCNT", Edit(Avx(), [](auto& F) { F.Leaf1Ecx &= ~Bit(23); }), 1},
		{"SSE4.2 without POPCNT", Edit(Sse42(), [](auto& F) { F.Leaf1Ecx &= ~Bit(23); }), 1},
		{"SSE4.2 without SSE4.1", Edit(Sse42(), [](auto& F) { F.Leaf1Ecx &= ~Bit(19); }), 0},
	};
	for (const FLevelCase& Case : Cases)
	{
		EXPECT_EQ(VoxelKernels::ClassifyKernelTargetLevel(Case.Features), Case.Level) << Case.Name;
	}
}

TEST(CpuFeaturesTest, ReaderAgreesWithTheCompilersOwnProbe)
{
	const FVoxelCpuFeatures Features = VoxelKernels::ReadCpuFeatures();
	const int32 Level = VoxelKernels::ClassifyKernelTargetLevel(Features);
	__builtin_cpu_init();
	EXPECT_GE(Level, 0);
	EXPECT_EQ(Level >= VoxelKernels::LevelSse4, __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt") != 0);
	// Checked in one direction only, as a level of 7 or more is a minimum here and says nothing
	// about processors lacking one of these features.
	if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq")
		&& __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma")
		&& __builtin_cpu_supports("bmi"))
	{
		EXPECT_GE(Level, VoxelKernels::LevelAvx512Skx);
	}
	// Only the absence of AVX2 or FMA is conclusive. A processor with both may still rank below
	// level 4, for example when it lacks F16C or LZCNT.
	if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
	{
		EXPECT_LT(Level, VoxelKernels::LevelAvx2);
	}
	EXPECT_EQ(VoxelKernels::DetectKernelTargetLevel(), Level);
}

namespace
{
	struct FVarianceResult
	{
		float Values[12];

		// Compares bits, not values, so even a last-digit rounding difference counts, and 0.0
		// differs from -0.0.
		bool operator==(const FVarianceResult& Other) const
		{
			return std::memcmp(Values, Other.Values, sizeof(Values)) == 0;
		}
	};

	template <typename FunctionType>
	FVarianceResult RunVariance(FunctionType* Function, const std::vector<float>& Min, const std::vector<float>& Max, const int32 Num)
	{
		FVarianceResult R;
		float* O = R.Values;
		// The same Min and Max arrays serve as all three inputs of their kind, while each of the
		// twelve outputs gets its own slot.
		Function(Min.data(), Min.data(), Min.data(), Max.data(), Max.data(), Max.data(), Num,
			O + 0, O + 1, O + 2, O + 3, O + 4, O + 5, O + 6, O + 7, O + 8, O + 9, O + 10, O + 11);
		return R;
	}
}

// The statistics depend on the lane count and on fusing, so they show which variant a level runs.
TEST(CpuFeaturesTest, EachLevelRunsItsVariant)
{
	FScopedKernelLevel Restore(VOXEL_KERNEL_FILE_LEVEL(VoxelAABBTree));
	std::mt19937 Random(7);
	std::uniform_real_distribution<float> Distribution(-100.0f, 100.0f);
	// 21 is not a multiple of 4, 8 or 16, so vectors of those widths leave a remainder: 21 = 2 * 8
	// + 5.
	const int32 Num = 21;
	std::vector<float> Min(Num);
	std::vector<float> Max(Num);

	// Find boxes on which all four variants give four different results.
	bool bFound = false;
	for (int32 Attempt = 0; Attempt < 1000 && !bFound; Attempt++)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			Min[Index] = Distribution(Random);
			// Adding an absolute value keeps Max at or above Min.
			Max[Index] = Min[Index] + std::abs(Distribution(Random));
		}
		const FVarianceResult Avx = RunVariance(VoxelAABBTree_ComputeVariance_avx, Min, Max, Num);
		const FVarianceResult Avx2 = RunVariance(VoxelAABBTree_ComputeVariance_avx2, Min, Max, Num);
		const FVarianceResult Sse4 = RunVariance(VoxelAABBTree_ComputeVariance_sse4, Min, Max, Num);
		bFound = !(Avx == Avx2) && !(Avx == Sse4) && !(Avx2 == Sse4);
	}
	// If the variants agreed on the data, running the wrong one would go unnoticed below.
	ASSERT_TRUE(bFound);

	const int32 Machine = GetMachineKernelLevel();
	for (int32 Level = 2; Level <= 9; Level++)
	{
		decltype(&VoxelAABBTree_ComputeVariance) Expected = Level >= 7 ? VoxelAABBTree_ComputeVariance_avx512skx
			: Level >= 4 ? VoxelAABBTree_ComputeVariance_avx2
			: Level >= 3 ? VoxelAABBTree_ComputeVariance_avx
			: VoxelAABBTree_ComputeVariance_sse4;
		// The lowest level that uses the expected variant, which is what the processor must
		// support. Level 9 is therefore still tested on a level 7 machine, because both use the
		// avx512skx variant.
		const int32 ExpectedMinLevel = Level >= 7 ? 7 : Level >= 4 ? 4 : Level;
		if (ExpectedMinLevel > Machine)
		{
			continue;
		}
		VOXEL_KERNEL_FILE_LEVEL(VoxelAABBTree).store(Level);
		EXPECT_TRUE(RunVariance(VoxelAABBTree_ComputeVariance, Min, Max, Num) == RunVariance(Expected, Min, Max, Num)) << "level " << Level;
	}
}

TEST(CpuFeaturesTest, EachKernelFileProbesOnceForItself)
{
	FScopedKernelLevel RestoreArray(VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities));
	FScopedKernelLevel RestoreTree(VOXEL_KERNEL_FILE_LEVEL(VoxelAABBTree));
	const uint8 Bytes[3] = {1, 1, 1};

	VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).store(-1);
	VOXEL_KERNEL_FILE_LEVEL(VoxelAABBTree).store(-1);
	// The first call finds -1 and replaces it with the machine's level, while the other file's
	// level stays at -1.
	EXPECT_TRUE(ArrayUtilities_AllEqual_uint8(Bytes, 3, 1));
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).load(), GetMachineKernelLevel());
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelAABBTree).load(), -1);

	// A probed level is kept: a later call does not probe again.
	VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).store(VoxelKernels::LevelSse4);
	EXPECT_FALSE(ArrayUtilities_AllEqual_uint8(Bytes, 3, 2));
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).load(), VoxelKernels::LevelSse4);
}

TEST(CpuFeaturesTest, RacingFirstCallsAllComplete)
{
	FScopedKernelLevel Restore(VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities));
	VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).store(-1);

	std::vector<float> Values(1000);
	for (int32 Index = 0; Index < 1000; Index++)
	{
		// 7919 and 1000 share no factor, so the remainders hit each of 0 to 999 once and the
		// values run from -500 to 499. Index 1 gives 919 - 500 = 419.
		Values[Index] = float((Index * 7919) % 1000) - 500.0f;
	}
	constexpr int32 NumThreads = 8;
	std::atomic<int32> Ready{0};
	// Zero is neither expected result, so a thread that failed to write its slot would be caught.
	std::vector<float> Mins(NumThreads, 0.0f);
	std::vector<float> Maxs(NumThreads, 0.0f);
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; Thread++)
	{
		// Thread is captured by value because the loop changes it; the rest is captured by
		// reference and outlives the threads, which are joined below.
		Threads.emplace_back([&, Thread]
		{
			Ready.fetch_add(1);
			// Spins until all eight threads have started, so that their first kernel calls overlap
			// while the level is still -1.
			while (Ready.load() < NumThreads)
			{
			}
			ArrayUtilities_GetMinMax_float(Values.data(), 1000, &Mins[Thread], &Maxs[Thread]);
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	for (int32 Thread = 0; Thread < NumThreads; Thread++)
	{
		EXPECT_EQ(Mins[Thread], -500.0f);
		EXPECT_EQ(Maxs[Thread], 499.0f);
	}
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).load(), GetMachineKernelLevel());
}

TEST(CpuFeaturesDeathTest, ProcessorWithoutSse42EndsAtTheFirstKernelCall)
{
	// The threadsafe style re-runs the test binary for each death check, and the statement
	// executes in that child process, so the stored level never reaches this one.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const uint8 Bytes[1] = {0};
	for (const int32 Level : {1, 0})
	{
		EXPECT_DEATH(
			{
				VOXEL_KERNEL_FILE_LEVEL(ArrayUtilities).store(Level);
				ArrayUtilities_AllEqual_uint8(Bytes, 1, 0);
			},
			"cannot run the voxel kernels")
			<< "level " << Level;
	}
	// Passed in directly because -1 stored as a file level would start a probe instead of ending
	// the process.
	EXPECT_DEATH(VoxelKernels::AbortUnsupportedProcessor(-1), "cannot run the voxel kernels");
}
