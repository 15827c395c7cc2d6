#pragma once

// Element-wise kernel frame of one target, on top of VoxelKernelSimd.h: inputs that may be constant,
// the step loop with its one partial step, and the multiply-add forms of the other element types.
//
//     const TInputStream<float> A(InA, bConstantA, Num);
//     ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
//     {
//         StoreStep(Out, Index, Count, A.Load<FFloatV>(Index, Count) * 2.0f);
//     });
//
// A constant input and a varying one go through the same load: the constant one gives a step of copies
// of its element 0 whatever the index. The partial step reads and writes only elements
// below Num (its other lanes hold zeros). Num <= 0 runs no step at all. A call whose outputs outgrow
// the last-level cache may write its whole steps with StoreStream (ShouldStreamStores) and then ends
// with one StreamFence.

#include "Kernels/VoxelCpuFeatures.h"
#include "Kernels/VoxelKernelSimd.h"

#include <utility>

#define VOXEL_LANE_MEMBER_INLINE inline __attribute__((always_inline))
// Lambdas of kernel bodies are inlined like every other lane helper: a step called out of line would
// reload every broadcast constant from the stack.
#define VOXEL_LANE_LAMBDA __attribute__((always_inline))

namespace VOXEL_KERNEL_NAMESPACE
{
	// A step of 64-bit elements is half as wide, so that every step fills one register of the target.
	typedef float FFloatH __attribute__((vector_size(HalfW * 4)));
	typedef int32 FIntH __attribute__((vector_size(HalfW * 4)));

	template <typename T>
	constexpr int32 LanesOf = sizeof(T) == 8 ? HalfW : W;

	// Copies Count < N elements as a fixed-size copy per count: plain moves, never a call to memcpy.
	template <typename T, int32 N>
	VOXEL_LANE_INLINE void CopyFew(T* To, const T* From, const int32 Count)
	{
		[&]<int32... Sizes>(std::integer_sequence<int32, Sizes...>) VOXEL_LANE_LAMBDA
		{
			((Count == Sizes + 1 ? (void)__builtin_memcpy(To, From, (Sizes + 1) * sizeof(T)) : (void)0), ...);
		}(std::make_integer_sequence<int32, N - 1>{});
	}

	// The active elements of a partial step; the other lanes hold zeros. Steps of 4- and 8-byte elements
	// are loaded straight into a register (a masked load, or pieces of 8 and 4 bytes on the SSE4 target):
	// built on the stack, the step's load would span several smaller stores, which the processor cannot
	// forward, and wait for them to reach the cache.
	template <typename V, typename T>
	VOXEL_LANE_INLINE V LoadFew(const T* Pointer, const int32 Count)
	{
		constexpr int32 N = sizeof(V) / sizeof(T);
#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
		if constexpr (sizeof(V) == 32 && sizeof(T) == 4)
		{
			const __m256i Mask = (__m256i)CompareLess(LaneIndices(), Count);
			return (V)_mm256_maskload_ps(reinterpret_cast<const float*>(Pointer), Mask);
		}
		else if constexpr (sizeof(V) == 32 && sizeof(T) == 8)
		{
			// Both halves of a lane's mask from the same index.
			const __m256i Mask = (__m256i)CompareLess(FIntV{0, 0, 1, 1, 2, 2, 3, 3}, Count);
			return (V)_mm256_maskload_pd(reinterpret_cast<const double*>(Pointer), Mask);
		}
		else if constexpr (sizeof(V) == 16 && sizeof(T) == 4)
		{
			const __m128i Mask = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(Count));
			return (V)_mm_maskload_ps(reinterpret_cast<const float*>(Pointer), Mask);
		}
#else
		if constexpr (sizeof(V) == 16 && sizeof(T) == 4)
		{
			// Count is 1 to 3.
			int32 Third = 0;
			__m128i Value;
			if (Count == 1)
			{
				int32 First;
				__builtin_memcpy(&First, Pointer, 4);
				Value = _mm_cvtsi32_si128(First);
			}
			else
			{
				Value = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Pointer));
				if (Count == 3)
				{
					__builtin_memcpy(&Third, Pointer + 2, 4);
				}
			}
			return (V)_mm_insert_epi32(Value, Third, 2);
		}
#endif
		else if constexpr (sizeof(V) == 16 && sizeof(T) == 8)
		{
			// Count is 1.
			return (V)_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Pointer));
		}
		T Staged[N] = {};
		CopyFew<T, N>(Staged, Pointer, Count);
		return LoadU<V>(Staged);
	}

	template <typename T, typename V>
	VOXEL_LANE_INLINE void StoreFew(T* Pointer, const V& Value, const int32 Count)
	{
		constexpr int32 N = sizeof(V) / sizeof(T);
		T Staged[N];
		StoreU(Staged, Value);
		CopyFew<T, N>(Pointer, Staged, Count);
	}

	// Only bit 0 of a flag byte counts.
	VOXEL_LANE_INLINE bool IsConstantFlag(const uint8 Flag)
	{
		return (Flag & 1) != 0;
	}

	// bMayBeConstant false promises a varying input: its loads then test no flag.
	template <typename T, int32 N = LanesOf<T>, bool bMayBeConstant = true>
	struct TInputStream
	{
		typedef T FStep __attribute__((vector_size(N * sizeof(T))));

		// Nothing here points into the stream itself, so a kernel's streams live in registers: with a
		// pointer to its own copies, every store of the loop (which may alias anything) would make the
		// loop reload each stream's fields.
		const T* Data;
		// Copies of element 0 of a constant input.
		FStep Constant = {};
		bool bConstant;

		// Num is the kernel's count: with none to compute, not even element 0 of a constant input is read.
		VOXEL_LANE_MEMBER_INLINE TInputStream(const T* InData, const uint8 bConstantFlag, const int32 Num)
			: Data(InData)
			, bConstant(IsConstantFlag(bConstantFlag))
		{
			if (bConstant && Num > 0)
			{
				const T Element = Data[0];
				for (int32 Lane = 0; Lane < N; Lane++)
				{
					Constant[Lane] = Element;
				}
			}
		}

		// Count is N for a whole step, fewer for the partial one.
		template <typename V>
		VOXEL_LANE_MEMBER_INLINE V Load(const int64 Index, const int32 Count) const
		{
			static_assert(sizeof(V) == N * sizeof(T));
			if (bMayBeConstant && bConstant)
			{
				return __builtin_bit_cast(V, Constant);
			}
			if (Count == N)
			{
				return LoadU<V>(Data + Index);
			}
			return LoadFew<V>(Data + Index, Count);
		}

		// The whole step at Pointer, which a constant input never reads.
		template <typename V>
		VOXEL_LANE_MEMBER_INLINE V LoadWhole(const T* Pointer) const
		{
			static_assert(sizeof(V) == N * sizeof(T));
			if (bMayBeConstant && bConstant)
			{
				return __builtin_bit_cast(V, Constant);
			}
			return LoadU<V>(Pointer);
		}

		VOXEL_LANE_MEMBER_INLINE bool IsVarying() const
		{
			return !(bMayBeConstant && bConstant);
		}

		TInputStream(const TInputStream&) = delete;
		TInputStream& operator=(const TInputStream&) = delete;
	};

	// Runs Step(Index, N) over the whole steps of [First, Num), then Step(Index, Count) once for the
	// remaining Count < N.
	template <int32 N, typename FStep>
	VOXEL_LANE_INLINE void ForEachStepFrom(const int32 First, const int32 Num, FStep&& Step)
	{
		// Indices are 64-bit so that no element offset needs a sign extension in the loop.
		const int64 Whole = First + int64(Num - First) / N * N;
#pragma GCC unroll 4
		for (int64 Index = First; Index < Whole; Index += N)
		{
			Step(Index, N);
		}
		if (Whole < Num)
		{
			Step(Whole, int32(Num - Whole));
		}
	}

	template <int32 N, typename FStep>
	VOXEL_LANE_INLINE void ForEachStep(const int32 Num, FStep&& Step)
	{
		ForEachStepFrom<N>(0, Num, Step);
	}

	// The elements of Out before the first one that starts a step of N aligned elements, at most Num (0
	// for an Out that is not even element-aligned).
	template <int32 N, typename T>
	VOXEL_LANE_INLINE int64 AlignedHead(const int32 Num, const T* Out)
	{
		constexpr uint64 StepBytes = N * sizeof(T);
		const uint64 Misalignment = reinterpret_cast<uint64>(Out) % StepBytes;
		const int64 Head = Misalignment % sizeof(T) == 0 ? int64((StepBytes - Misalignment) % StepBytes / sizeof(T)) : 0;
		return Head < Num ? Head : int64(Num);
	}

	// Runs Step(0, Head) for a Head > 0 (Head <= Num), then the steps of [Head, Num) as ForEachStepFrom.
	template <int32 N, typename FStep>
	VOXEL_LANE_INLINE void ForEachStepAfterHead(const int64 Head, const int32 Num, FStep&& Step)
	{
		if (Head > 0)
		{
			Step(int64(0), int32(Head));
		}
		ForEachStepFrom<N>(int32(Head), Num, Step);
	}

	// The same for element-wise kernels, whose elements do not depend on where a step starts: first one
	// partial step up to the element of Out that starts a whole step's worth of aligned bytes, so that no
	// store of the whole steps splits a cache line (nor any load of an input laid out as Out is).
	template <int32 N, typename T, typename FStep>
	VOXEL_LANE_INLINE void ForEachAlignedStep(const int32 Num, const T* Out, FStep&& Step)
	{
		ForEachStepAfterHead<N>(AlignedHead<N>(Num, Out), Num, Step);
	}

	template <typename T, typename V>
	VOXEL_LANE_INLINE void StoreStep(T* Out, const int64 Index, const int32 Count, const V& Value)
	{
		if (Count * int32(sizeof(T)) == int32(sizeof(V)))
		{
			StoreU(Out + Index, Value);
		}
		else
		{
			StoreFew(Out + Index, Value, Count);
		}
	}

	// Whether a call whose outputs take OutputBytes bytes writes them past the caches.
	VOXEL_LANE_INLINE bool ShouldStreamStores(const int64 OutputBytes)
	{
		return OutputBytes > VoxelKernels::GKernelStreamingStoreBytes.load(std::memory_order_relaxed);
	}

	// Whether a call whose inputs and outputs take Bytes in all starts its whole steps aligned, given
	// whether it streams its stores (which need aligned steps): see GKernelAlignedLoopBytes.
	VOXEL_LANE_INLINE bool ShouldAlignSteps(const int64 Bytes, const bool bStreamed)
	{
		return bStreamed || Bytes <= VoxelKernels::GKernelAlignedLoopBytes.load(std::memory_order_relaxed);
	}

	// Vectors StoreStream writes: 8 bytes, or whole 16-byte parts.
	template <typename V>
	constexpr bool bStreamable = sizeof(V) == 8 || sizeof(V) % 16 == 0;

	// Whether StoreStream may write a V at Pointer: a streamable vector, aligned as its parts must be.
	template <typename V, typename T>
	VOXEL_LANE_INLINE bool CanStoreStream(const T* Pointer)
	{
		if constexpr (!bStreamable<V>)
		{
			return false;
		}
		else
		{
			constexpr uint64 PartBytes = sizeof(V) == 8 ? 8 : (W == 8 && sizeof(V) % 32 == 0 ? 32 : 16);
			return reinterpret_cast<uint64>(Pointer) % PartBytes == 0;
		}
	}

	// Stores Value at Pointer (CanStoreStream) past the caches: the line is not read first and does not
	// stay cached. Streaming stores are ordered with the call's other stores only by the StreamFence that
	// ends it.
	template <typename T, typename V>
	VOXEL_LANE_INLINE void StoreStream(T* Pointer, const V& Value)
	{
		char* const Bytes = reinterpret_cast<char*>(Pointer);
		if constexpr (sizeof(V) == 8)
		{
			long long Bits;
			__builtin_memcpy(&Bits, &Value, 8);
			_mm_stream_si64(reinterpret_cast<long long*>(Bytes), Bits);
		}
#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
		else if constexpr (sizeof(V) % 32 == 0)
		{
			for (int32 Offset = 0; Offset < int32(sizeof(V)); Offset += 32)
			{
				__m256i Part;
				__builtin_memcpy(&Part, reinterpret_cast<const char*>(&Value) + Offset, 32);
				_mm256_stream_si256(reinterpret_cast<__m256i*>(Bytes + Offset), Part);
			}
		}
#endif
		else
		{
			static_assert(sizeof(V) % 16 == 0, "a streaming store writes whole 8-, 16- or 32-byte vectors");
			for (int32 Offset = 0; Offset < int32(sizeof(V)); Offset += 16)
			{
				__m128i Part;
				__builtin_memcpy(&Part, reinterpret_cast<const char*>(&Value) + Offset, 16);
				_mm_stream_si128(reinterpret_cast<__m128i*>(Bytes + Offset), Part);
			}
		}
	}

	// Orders the streaming stores before every later store, so that whoever the caller hands the outputs
	// to sees them written.
	VOXEL_LANE_INLINE void StreamFence()
	{
		_mm_sfence();
	}

	// A whole step's store: streamed when bStream (which only a CanStoreStream pointer may ask for).
	template <typename T, typename V>
	VOXEL_LANE_INLINE void StoreWhole(T* Pointer, const V& Value, const bool bStream)
	{
		if constexpr (bStreamable<V>)
		{
			if (bStream)
			{
				StoreStream(Pointer, Value);
				return;
			}
		}
		StoreU(Pointer, Value);
	}

	// Defined by whichever of VoxelKernelSteps.h and VoxelKernelStreams.h comes first, so both may be included.
#ifndef VOXEL_KERNEL_DOUBLE_HALF_MULADD
#define VOXEL_KERNEL_DOUBLE_HALF_MULADD
	VOXEL_LANE_INLINE FDoubleH MulAdd(const FDoubleH A, const FDoubleH B, const FDoubleH C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return (FDoubleH)_mm256_fmadd_pd((__m256d)A, (__m256d)B, (__m256d)C);
#else
		return A * B + C;
#endif
	}
#endif

	VOXEL_LANE_INLINE FFloatV Trunc(const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FFloatV)_mm_round_ps((__m128)Value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#else
		return (FFloatV)_mm256_round_ps((__m256)Value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#endif
	}

	VOXEL_LANE_INLINE FFloatV FlipSign(const FFloatV Value, const FIntV SignBits)
	{
		return (FFloatV)((FIntV)Value ^ SignBits);
	}

	// Every lane Value, bit for bit: adding Value to a zero vector would turn -0 into +0. Built at once
	// (one shuffle or broadcast): set lane by lane, the SSE4 build inserted each lane on its own.
	template <typename V, typename T>
	VOXEL_LANE_INLINE V Broadcast(const T Value)
	{
		typedef std::remove_cvref_t<decltype(V{}[0])> FElement;
		return [&]<int32... Lanes>(std::integer_sequence<int32, Lanes...>) VOXEL_LANE_LAMBDA
		{
			return V{((void)Lanes, FElement(Value))...};
		}(std::make_integer_sequence<int32, int32(sizeof(V) / sizeof(FElement))>{});
	}

	VOXEL_LANE_INLINE FFloatV Splat(const float Value)
	{
		return Broadcast<FFloatV>(Value);
	}

	VOXEL_LANE_INLINE FFloatV FloatFromBits(const uint32 Bits)
	{
		return (FFloatV)(FUIntV{} + Bits);
	}
}
