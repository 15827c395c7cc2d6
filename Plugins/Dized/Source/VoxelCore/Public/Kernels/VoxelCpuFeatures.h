#pragma once

// The processor features that decide which kernel variant runs, and the level each variant needs.
// ClassifyKernelTargetLevel is a pure function of the bits, so tests try processors they do not
// run on with made-up bits; dispatchers keep the level DetectKernelTargetLevel found.

#include "CoreTypes.h"

#include <atomic>

// The processor feature bits the kernel dispatch looks at, as read from CPUID and XGETBV.
struct FVoxelCpuFeatures
{
	uint32 Leaf1Ecx = 0;
	uint32 Leaf1Edx = 0;
	// Leaf 7 sub-leaf 0; EAX is the highest sub-leaf the processor reports.
	uint32 Leaf7Eax = 0;
	uint32 Leaf7Ebx = 0;
	uint32 Leaf7Ecx = 0;
	uint32 Leaf7Edx = 0;
	// Leaf 7 sub-leaf 1 EAX, 0 when the processor has no sub-leaf 1.
	uint32 Leaf7Sub1Eax = 0;
	// Leaf 0x80000001 ECX (LZCNT), 0 when the processor has no such leaf.
	uint32 LeafExt1Ecx = 0;
	// Extended control register 0, read only when OSXSAVE is set (0 otherwise).
	uint64 Xcr0 = 0;
};

namespace VoxelKernels
{
	// Variant thresholds of the dispatch: a level at or above a threshold runs that variant.
	constexpr int32 LevelAvx512Skx = 7;
	constexpr int32 LevelAvx2 = 4;
	constexpr int32 LevelAvx = 3;
	constexpr int32 LevelSse4 = 2;

	// Level (0 to 9) of a processor with these features, or -1 when it has none of SSE2, SSE4.1 and SSE4.2.
	// A pure function of the bits, so every processor can be tried with fake bits.
	//
	// Beyond the level table it also demotes a processor that lacks an instruction set the chosen
	// variant is built with (AVX2, FMA, BMI1, LZCNT and POPCNT for the 8-lane fused variants, POPCNT
	// for the AVX one, SSE4.1 and POPCNT for the SSE4 one), so that no variant meets an instruction
	// its processor does not have. On a processor that has them, the result is the table's level.
	int32 ClassifyKernelTargetLevel(const FVoxelCpuFeatures& Features);

	// Reads the running processor's bits: leaves 1, 7.0, 7.1 (when reported) and 0x80000001, and XCR0.
	FVoxelCpuFeatures ReadCpuFeatures();

	// Level of the running processor; ends the process when it has no SSE at all.
	int32 DetectKernelTargetLevel();

	// Called by a dispatcher whose cached level selects no variant. Never returns.
	[[noreturn]] void AbortUnsupportedProcessor(int32 Level);

	// Element-wise kernels write a call's outputs with streaming stores, which bypass the caches, when
	// together they take more than this many bytes: outputs larger than the last-level cache cannot stay
	// cached for their next reader anyway, and a streaming store spares the read of each line that an
	// ordinary store makes first. Set before main to the largest cache the processor describes (32 MiB
	// when it describes none). Kernels only read it, with relaxed loads; tests lower it to run the
	// streaming path on small arrays.
	extern std::atomic<int64> GKernelStreamingStoreBytes;

	// The compute-node frame's kernels of one output (but for packed bools) and FloatToDouble start their
	// main loop where the output starts an aligned step when a call's inputs and outputs together take at
	// most this many bytes, or when its outputs are streamed; otherwise at element 0. Above it, until its
	// outputs are streamed, a call runs from the last-level cache, and there the processor brings lines in
	// sooner for the split loads of an unaligned loop (Clamp_Float ran 6% faster unaligned there, and 65%
	// slower from the level-1 cache). Set before main to the size of the core's level-2 cache (512 KiB
	// when the processor describes none); tests lower it to run the unaligned loop on small arrays.
	extern std::atomic<int64> GKernelAlignedLoopBytes;

	// Bytes of the largest data or unified cache the processor describes (CPUID leaf 4, or 0x8000001D),
	// 0 when it describes none.
	int64 ReadLargestCacheBytes();

	// The same of its caches at level 1 and 2, those of one core.
	int64 ReadCoreCacheBytes();
}
