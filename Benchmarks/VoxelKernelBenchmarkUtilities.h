#pragma once

#include "Kernels/VoxelKernelTargets.h"

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <deque>
#include <random>
#include <utility>
#include <vector>

// What every kernel benchmark program shares: the skip for variants this processor cannot run, seeded
// random inputs, the memory-read loop a streaming kernel is held against, and the registration of a
// kernel's four variants, its entry point and its scalar reference side by side:
//
//	template <typename FunctionType>
//	void Runner(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
//	{
//		if (KavriBenchmarks::SkipUnsupported(State, MinLevel)) { return; }
//		...
//	}
//	VOXEL_KERNEL_VARIANT_BENCHMARKS(Runner, VoxelFoo_Bar, ScalarBar, Arg(4096)->Unit(benchmark::kMicrosecond))
//
// Inputs depend only on their seed, so every variant and the scalar loop see the same values.

// Scalar references are kept out of line and unvectorised, so a ratio shows what the variants add.
#if defined(__clang__)
#define VOXEL_SCALAR __attribute__((noinline))
#define VOXEL_SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define VOXEL_SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))
#define VOXEL_SCALAR_LOOP
#endif

namespace KavriBenchmarks
{
	// Marks the run skipped (and returns true) when this processor lacks MinLevel.
	inline bool SkipUnsupported(benchmark::State& State, const int32 MinLevel)
	{
		if (GetMachineKernelLevel() < MinLevel)
		{
			State.SkipWithError("this processor cannot run the variant");
			return true;
		}
		return false;
	}

	// Num values drawn uniformly from [Min, Max) by a generator seeded with Seed.
	template <typename T>
	std::vector<T> RandomValues(const int64 Num, const uint32 Seed, const T Min, const T Max)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<T> Distribution(Min, Max);
		std::vector<T> Values(static_cast<size_t>(Num));
		for (T& Value : Values)
		{
			Value = Distribution(Random);
		}
		return Values;
	}

	// RandomValues kept for the next run that asks for the same values: every variant and reference of a
	// kernel runs on the same arrays, made once. Arrays of other counts are dropped, so run one count at a
	// time (--benchmark_filter) to make the large arrays only once.
	template <typename T>
	const std::vector<T>& SharedRandomValues(const int64 Num, const uint32 Seed, const T Min, const T Max)
	{
		struct FKey
		{
			uint32 Seed;
			T Min;
			T Max;
		};
		static int64 CachedNum = -1;
		// A deque: adding an array moves none of those already handed out.
		static std::deque<std::pair<FKey, std::vector<T>>> Cache;
		if (CachedNum != Num)
		{
			Cache.clear();
			CachedNum = Num;
		}
		for (const auto& [Key, Values] : Cache)
		{
			if (Key.Seed == Seed && Key.Min == Min && Key.Max == Max)
			{
				return Values;
			}
		}
		Cache.emplace_back(FKey{Seed, Min, Max}, RandomValues(Num, Seed, Min, Max));
		return Cache.back().second;
	}

	// An output array of Num elements kept for the next run that asks for the same slot, as the inputs
	// are: a kernel and its references then write the same pages, so where the allocator placed an array
	// (cache sets, huge pages) is the same for both sides of a ratio. Written once here, so no run pays
	// the first touch of its pages.
	template <typename T>
	T* SharedOutputValues(const int64 Num, const uint32 Slot)
	{
		static int64 CachedNum = -1;
		static std::deque<std::pair<uint32, std::vector<T>>> Cache;
		if (CachedNum != Num)
		{
			Cache.clear();
			CachedNum = Num;
		}
		for (auto& [Key, Values] : Cache)
		{
			if (Key == Slot)
			{
				return Values.data();
			}
		}
		Cache.emplace_back(Slot, std::vector<T>(static_cast<size_t>(Num)));
		return Cache.back().second.data();
	}

	// Reads Bytes bytes (rounded up to 64) with the widest loads of the baseline and reports them: the
	// bandwidth a streaming kernel is held against.
	inline void ReadBytes(benchmark::State& State, const int64 Bytes)
	{
		std::vector<uint64> Memory(static_cast<size_t>((Bytes + 63) / 64 * 8), 1);
		for (auto _ : State)
		{
			// Four independent sums in registers, so the loop waits on loads only.
			__m128i Sum0 = _mm_setzero_si128(), Sum1 = Sum0, Sum2 = Sum0, Sum3 = Sum0;
			const uint64* Data = Memory.data();
			for (size_t Index = 0; Index < Memory.size(); Index += 8)
			{
				Sum0 = _mm_add_epi64(Sum0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index)));
				Sum1 = _mm_add_epi64(Sum1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index + 2)));
				Sum2 = _mm_add_epi64(Sum2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index + 4)));
				Sum3 = _mm_add_epi64(Sum3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index + 6)));
			}
			__m128i Sum = _mm_add_epi64(_mm_add_epi64(Sum0, Sum1), _mm_add_epi64(Sum2, Sum3));
			benchmark::DoNotOptimize(Sum);
		}
		State.SetBytesProcessed(State.iterations() * Bytes);
	}
}

// The counts streaming kernels run at: two in cache, two past the last-level cache.
#define VOXEL_STREAMING_COUNTS Arg(4096)->Arg(1 << 16)->Arg(1 << 24)->Arg(1 << 26)

// Registers Runner for Kernel's four variants and its dispatching entry point; Apply is the chain of
// argument and unit settings every one of them gets, and any further arguments are passed to Runner after
// the function and its level.
#define VOXEL_KERNEL_TARGET_BENCHMARKS(Runner, Kernel, Apply, ...) \
	BENCHMARK_CAPTURE(Runner, Kernel##_sse4, &Kernel##_sse4, VoxelKernels::LevelSse4 __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel##_avx, &Kernel##_avx, VoxelKernels::LevelAvx __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel##_avx2, &Kernel##_avx2, VoxelKernels::LevelAvx2 __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel##_avx512skx, &Kernel##_avx512skx, VoxelKernels::LevelAvx512Skx __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel, &Kernel, VoxelKernels::LevelSse4 __VA_OPT__(,) __VA_ARGS__)->Apply;

// The same, and the scalar reference beside them as Kernel_scalar.
#define VOXEL_KERNEL_VARIANT_BENCHMARKS(Runner, Kernel, Scalar, Apply, ...) \
	VOXEL_KERNEL_TARGET_BENCHMARKS(Runner, Kernel, Apply __VA_OPT__(,) __VA_ARGS__) \
	BENCHMARK_CAPTURE(Runner, Kernel##_scalar, &Scalar, 0 __VA_OPT__(,) __VA_ARGS__)->Apply;

// Registers Runner for the four builds of Reference as Kernel_<Kind>_<target>, each skipped where the
// processor lacks its target; further arguments go to Runner after the function and its level.
#define VOXEL_KERNEL_REFERENCE_BENCHMARKS(Runner, Kernel, Kind, Reference, Apply, ...) \
	BENCHMARK_CAPTURE(Runner, Kernel##_##Kind##_sse4, &KavriPlainLoops_sse4::Reference, VoxelKernels::LevelSse4 __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel##_##Kind##_avx, &KavriPlainLoops_avx::Reference, VoxelKernels::LevelAvx __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel##_##Kind##_avx2, &KavriPlainLoops_avx2::Reference, VoxelKernels::LevelAvx2 __VA_OPT__(,) __VA_ARGS__)->Apply; \
	BENCHMARK_CAPTURE(Runner, Kernel##_##Kind##_avx512skx, &KavriPlainLoops_avx512skx::Reference, VoxelKernels::LevelAvx512Skx __VA_OPT__(,) __VA_ARGS__)->Apply;

#define VOXEL_KERNEL_PLAIN_LOOP_BENCHMARKS(Runner, Kernel, Plain, Apply, ...) \
	VOXEL_KERNEL_REFERENCE_BENCHMARKS(Runner, Kernel, plain, Plain, Apply __VA_OPT__(,) __VA_ARGS__) \
	VOXEL_KERNEL_REFERENCE_BENCHMARKS(Runner, Kernel, floor, Plain##Floor, Apply __VA_OPT__(,) __VA_ARGS__)
