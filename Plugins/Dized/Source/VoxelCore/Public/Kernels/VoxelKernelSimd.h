#pragma once

// Lanes of one kernel target. Included only by kernel sources, which kavri_add_kernel_files compiles
// once per target with VOXEL_KERNEL_TARGET set. Everything here lives in the target's own namespace
// (or is an always-inline intrinsic), so no target's code can be linked into another target's variant.

#include "CoreTypes.h"

#include <immintrin.h>
#include <type_traits>

#define VOXEL_KERNEL_TARGET_SSE4 1
#define VOXEL_KERNEL_TARGET_AVX 2
#define VOXEL_KERNEL_TARGET_AVX2 3
#define VOXEL_KERNEL_TARGET_AVX512SKX 4

#if !defined(VOXEL_KERNEL_TARGET) || !defined(VOXEL_KERNEL_SUFFIX)
#error "Kernel sources are built by kavri_add_kernel_files, which sets VOXEL_KERNEL_TARGET and VOXEL_KERNEL_SUFFIX"
#endif

#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
#define VOXEL_KERNEL_NAMESPACE VoxelKernels_SSE4
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX
#define VOXEL_KERNEL_NAMESPACE VoxelKernels_AVX
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX2
#define VOXEL_KERNEL_NAMESPACE VoxelKernels_AVX2
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX
#define VOXEL_KERNEL_NAMESPACE VoxelKernels_AVX512SKX
#else
#error "Unknown kernel target"
#endif

// Name of this target's variant of a kernel: VOXEL_KERNEL_VARIANT(ArrayUtilities_GetMin_float) is ArrayUtilities_GetMin_float_avx2 etc.
#define VOXEL_KERNEL_VARIANT_JOIN_INNER(Name, Suffix) Name##Suffix
#define VOXEL_KERNEL_VARIANT_JOIN(Name, Suffix) VOXEL_KERNEL_VARIANT_JOIN_INNER(Name, Suffix)
#define VOXEL_KERNEL_VARIANT(Name) VOXEL_KERNEL_VARIANT_JOIN(Name, VOXEL_KERNEL_SUFFIX)

#define VOXEL_LANE_INLINE static inline __attribute__((always_inline))

namespace VOXEL_KERNEL_NAMESPACE
{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
	constexpr int32 W = 4;
#else
	constexpr int32 W = 8;
#endif
	// The AVX2 and AVX-512 variants fuse the multiply-adds their kernels name; the others round every product.
	constexpr bool bFused = VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2;

	// One step of W lanes for 32-bit and narrower elements; 64-bit elements take two half steps.
	typedef float FFloatV __attribute__((vector_size(W * 4)));
	typedef int32 FIntV __attribute__((vector_size(W * 4)));
	typedef uint32 FUIntV __attribute__((vector_size(W * 4)));
	typedef uint16 FUInt16V __attribute__((vector_size(W * 2)));
	typedef uint8 FUInt8V __attribute__((vector_size(W)));
	typedef uint8 FBytes4V __attribute__((vector_size(W * 4)));
	typedef double FDoubleH __attribute__((vector_size(W * 4)));
	typedef int64 FInt64H __attribute__((vector_size(W * 4)));
	typedef uint64 FUInt64H __attribute__((vector_size(W * 4)));
	constexpr int32 HalfW = W / 2;

	template <typename V, typename T>
	VOXEL_LANE_INLINE V LoadU(const T* Pointer)
	{
		V Result;
		__builtin_memcpy(&Result, Pointer, sizeof(V));
		return Result;
	}

	template <typename T, typename V>
	VOXEL_LANE_INLINE void StoreU(T* Pointer, const V& Value)
	{
		__builtin_memcpy(Pointer, &Value, sizeof(V));
	}

	VOXEL_LANE_INLINE FIntV LaneIndices()
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return FIntV{0, 1, 2, 3};
#else
		return FIntV{0, 1, 2, 3, 4, 5, 6, 7};
#endif
	}

	// True when any bit of a comparison result (or any vector) is set.
	template <typename V>
	VOXEL_LANE_INLINE bool AnyBits(const V& Value)
	{
		if constexpr (sizeof(V) == 4)
		{
			uint32 Bits;
			__builtin_memcpy(&Bits, &Value, 4);
			return Bits != 0;
		}
		else if constexpr (sizeof(V) == 8)
		{
			uint64 Bits;
			__builtin_memcpy(&Bits, &Value, 8);
			return Bits != 0;
		}
		else if constexpr (sizeof(V) == 16)
		{
			const __m128i Bits = (__m128i)Value;
			return !_mm_testz_si128(Bits, Bits);
		}
		else
		{
			static_assert(sizeof(V) == 32);
			const __m256i Bits = (__m256i)Value;
			return !_mm256_testz_si256(Bits, Bits);
		}
	}

	// One bit per lane of a 32-bit lane mask.
	VOXEL_LANE_INLINE uint32 MoveMask(const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return uint32(_mm_movemask_ps((__m128)Mask));
#else
		return uint32(_mm256_movemask_ps((__m256)Mask));
#endif
	}

	VOXEL_LANE_INLINE FFloatV Sqrt(const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FFloatV)_mm_sqrt_ps((__m128)Value);
#else
		return (FFloatV)_mm256_sqrt_ps((__m256)Value);
#endif
	}

	VOXEL_LANE_INLINE FFloatV Floor(const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FFloatV)_mm_floor_ps((__m128)Value);
#else
		return (FFloatV)_mm256_floor_ps((__m256)Value);
#endif
	}

	// Truncates toward zero; NaN and out-of-range values give -2147483648.
	VOXEL_LANE_INLINE FIntV TruncToInt(const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FIntV)_mm_cvttps_epi32((__m128)Value);
#else
		return (FIntV)_mm256_cvttps_epi32((__m256)Value);
#endif
	}

	VOXEL_LANE_INLINE FFloatV Abs(const FFloatV Value)
	{
		return (FFloatV)((FIntV)Value & 0x7FFFFFFF);
	}

	// A * B + C, with one rounding where the target fuses.
	VOXEL_LANE_INLINE FFloatV MulAdd(const FFloatV A, const FFloatV B, const FFloatV C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return (FFloatV)_mm256_fmadd_ps((__m256)A, (__m256)B, (__m256)C);
#else
		return A * B + C;
#endif
	}

	// C - A * B, with one rounding where the target fuses: MulAdd(-A, B, C) bit for bit but for a NaN's sign.
	// Where -A feeds several multiply-adds the compiler keeps the negation apart; this folds it into each.
	VOXEL_LANE_INLINE FFloatV NegMulAdd(const FFloatV A, const FFloatV B, const FFloatV C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return (FFloatV)_mm256_fnmadd_ps((__m256)A, (__m256)B, (__m256)C);
#else
		return C - A * B;
#endif
	}

	VOXEL_LANE_INLINE float MulAdd(const float A, const float B, const float C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return __builtin_fmaf(A, B, C);
#else
		return A * B + C;
#endif
	}

	// A + B and A * B on float or double lanes with A always the instruction's first source, which is
	// the operand whose sign and payload come out when both are NaN. Written as A + B, the operation
	// commutes for the compiler, and each inlined or unrolled copy of a step may take its operands in
	// either order (the 8-lane AVX-512 build of a streamed loop took B first in every other pair of its
	// unrolled steps): where a step falls, or which loop runs it, would decide which NaN a call writes.
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
	// Two-operand forms: the destination is the first source. No memory operand, which would have to be aligned.
#define VOXEL_IN_ORDER_ASM(Instruction, Result, A, B) \
	Result = A; \
	__asm__(Instruction " %1, %0" : "+x"(Result) : "x"(B))
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX
#define VOXEL_IN_ORDER_ASM(Instruction, Result, A, B) __asm__("v" Instruction " %2, %1, %0" : "=v"(Result) : "v"(A), "vm"(B))
#else
#define VOXEL_IN_ORDER_ASM(Instruction, Result, A, B) __asm__("v" Instruction " %2, %1, %0" : "=x"(Result) : "x"(A), "xm"(B))
#endif

	template <bool bMultiply, typename V>
	VOXEL_LANE_INLINE V OperateInOrder(const V A, const V B)
	{
		typedef std::remove_cvref_t<decltype(A[0])> T;
		static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
		if constexpr (sizeof(V) == 8)
		{
			// The two floats of a half step, as the low lanes of a register (the others hold zeros, no NaN).
			typedef float FWide __attribute__((vector_size(16)));
			const FWide Wide = OperateInOrder<bMultiply>(FWide{A[0], A[1], 0.0f, 0.0f}, FWide{B[0], B[1], 0.0f, 0.0f});
			return V{Wide[0], Wide[1]};
		}
		else
		{
			static_assert(sizeof(V) == 16 || sizeof(V) == 32);
			V Result;
			if constexpr (std::is_same_v<T, float>)
			{
				if constexpr (bMultiply)
				{
					VOXEL_IN_ORDER_ASM("mulps", Result, A, B);
				}
				else
				{
					VOXEL_IN_ORDER_ASM("addps", Result, A, B);
				}
			}
			else
			{
				if constexpr (bMultiply)
				{
					VOXEL_IN_ORDER_ASM("mulpd", Result, A, B);
				}
				else
				{
					VOXEL_IN_ORDER_ASM("addpd", Result, A, B);
				}
			}
			return Result;
		}
	}
#undef VOXEL_IN_ORDER_ASM

	template <typename V>
	VOXEL_LANE_INLINE V AddInOrder(const V A, const V B)
	{
		return OperateInOrder<false>(A, B);
	}

	template <typename V>
	VOXEL_LANE_INLINE V MulInOrder(const V A, const V B)
	{
		return OperateInOrder<true>(A, B);
	}

	// min(A, B) = A < B ? A : B: B wins on equality and on NaN, the operand order of minps.
	template <typename V>
	VOXEL_LANE_INLINE V Min(const V A, const V B)
	{
		return A < B ? A : B;
	}

	template <typename V>
	VOXEL_LANE_INLINE V Max(const V A, const V B)
	{
		return A > B ? A : B;
	}

	// Loads the lanes whose mask is set; the others read no memory and hold 0.
	VOXEL_LANE_INLINE FFloatV LoadMasked(const float* Pointer, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		FFloatV Result = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Result[Lane] = Pointer[Lane];
			}
		}
		return Result;
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX
		return (FFloatV)_mm256_maskz_loadu_ps(_mm256_movepi32_mask((__m256i)Mask), Pointer);
#else
		return (FFloatV)_mm256_maskload_ps(Pointer, (__m256i)Mask);
#endif
	}

	// Stores the lanes whose mask is set; the others write no memory.
	VOXEL_LANE_INLINE void StoreMasked(float* Pointer, const FFloatV Value, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Pointer[Lane] = Value[Lane];
			}
		}
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX
		_mm256_mask_storeu_ps(Pointer, _mm256_movepi32_mask((__m256i)Mask), (__m256)Value);
#else
		_mm256_maskstore_ps(Pointer, (__m256i)Mask, (__m256)Value);
#endif
	}

	// 32-bit integer lane compares. The AVX target has no 256-bit integer compare; written as a vector
	// comparison the compiler would go lane by lane, so it compares the two 128-bit halves instead.
	VOXEL_LANE_INLINE FIntV CompareEqual(const FIntV A, const FIntV B)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX
		const __m128i Low = _mm_cmpeq_epi32(_mm256_castsi256_si128((__m256i)A), _mm256_castsi256_si128((__m256i)B));
		const __m128i High = _mm_cmpeq_epi32(_mm256_extractf128_si256((__m256i)A, 1), _mm256_extractf128_si256((__m256i)B, 1));
		return (FIntV)_mm256_insertf128_si256(_mm256_castsi128_si256(Low), High, 1);
#else
		return A == B;
#endif
	}

	VOXEL_LANE_INLINE FIntV CompareGreater(const FIntV A, const FIntV B)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX
		const __m128i Low = _mm_cmpgt_epi32(_mm256_castsi256_si128((__m256i)A), _mm256_castsi256_si128((__m256i)B));
		const __m128i High = _mm_cmpgt_epi32(_mm256_extractf128_si256((__m256i)A, 1), _mm256_extractf128_si256((__m256i)B, 1));
		return (FIntV)_mm256_insertf128_si256(_mm256_castsi128_si256(Low), High, 1);
#else
		return A > B;
#endif
	}

	VOXEL_LANE_INLINE FIntV CompareEqual(const FIntV A, const int32 B)
	{
		return CompareEqual(A, FIntV{} + B);
	}

	VOXEL_LANE_INLINE FIntV CompareLess(const FIntV A, const int32 B)
	{
		return CompareGreater(FIntV{} + B, A);
	}

	VOXEL_LANE_INLINE FIntV CompareGreater(const FIntV A, const int32 B)
	{
		return CompareGreater(A, FIntV{} + B);
	}

	// Mask ? A : B, per lane, for masks that are all ones or all zeros. Written as a vector ?: the compiler
	// would test each lane on its own for the AVX target; blends do it at once everywhere.
	VOXEL_LANE_INLINE FFloatV Select(const FIntV Mask, const FFloatV A, const FFloatV B)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FFloatV)_mm_blendv_ps((__m128)B, (__m128)A, (__m128)Mask);
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX
		// The compiler turns the blend intrinsic back into a sign test of 32-bit integers, which this target
		// would do lane by lane; the instruction itself needs no integer compare.
		FFloatV Result;
		__asm__("vblendvps %3, %2, %1, %0" : "=x"(Result) : "x"(B), "x"(A), "x"(Mask));
		return Result;
#else
		return (FFloatV)_mm256_blendv_ps((__m256)B, (__m256)A, (__m256)Mask);
#endif
	}

	// Select(Mask, +0, Value), for the same masks: in one bitwise and-not, as a blend runs on fewer vector
	// ports than a bitwise operation and clearing lanes is the commonest select; but with mask registers
	// the select itself, which the compiler folds with a compare that makes the mask into a compare into
	// a mask register and the zeroing of the operation that made Value.
	VOXEL_LANE_INLINE FFloatV ClearWhere(const FIntV Mask, const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FFloatV)_mm_andnot_ps((__m128)Mask, (__m128)Value);
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX
		return Select(Mask, FFloatV{}, Value);
#else
		return (FFloatV)_mm256_andnot_ps((__m256)Mask, (__m256)Value);
#endif
	}

	VOXEL_LANE_INLINE FIntV Select(const FIntV Mask, const FIntV A, const FIntV B)
	{
		return (FIntV)Select(Mask, (FFloatV)A, (FFloatV)B);
	}

	VOXEL_LANE_INLINE FDoubleH Select(const FInt64H Mask, const FDoubleH A, const FDoubleH B)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FDoubleH)_mm_blendv_pd((__m128d)B, (__m128d)A, (__m128d)Mask);
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX
		FDoubleH Result;
		__asm__("vblendvpd %3, %2, %1, %0" : "=x"(Result) : "x"(B), "x"(A), "x"(Mask));
		return Result;
#else
		return (FDoubleH)_mm256_blendv_pd((__m256d)B, (__m256d)A, (__m256d)Mask);
#endif
	}

	// The low 16 bits of each lane, packed; the lanes hold 0 to 65535.
	VOXEL_LANE_INLINE FUInt16V NarrowToUInt16(const FIntV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		const __m128i Packed = _mm_packus_epi32((__m128i)Value, (__m128i)Value);
		FUInt16V Result;
		__builtin_memcpy(&Result, &Packed, sizeof(Result));
		return Result;
#else
		return (FUInt16V)_mm_packus_epi32(_mm256_castsi256_si128((__m256i)Value), _mm256_extractf128_si256((__m256i)Value, 1));
#endif
	}

	// Mask of the lanes of a step starting at First that lie below Num.
	VOXEL_LANE_INLINE FIntV ActiveLanes(const int32 First, const int32 Num)
	{
		return CompareLess(LaneIndices() + First, Num);
	}

	// The remainder of element-wise kernels over types without a masked move: the active lanes are staged
	// one by one through a zeroed step, so nothing at or past Num is read or written.
	template <typename V, typename T>
	VOXEL_LANE_INLINE V LoadPartial(const T* Pointer, const int32 Count)
	{
		T Staged[sizeof(V) / sizeof(T)] = {};
		for (int32 Index = 0; Index < Count; Index++)
		{
			Staged[Index] = Pointer[Index];
		}
		return LoadU<V>(Staged);
	}

	template <typename T, typename V>
	VOXEL_LANE_INLINE void StorePartial(T* Pointer, const V& Value, const int32 Count)
	{
		T Staged[sizeof(V) / sizeof(T)];
		StoreU(Staged, Value);
		for (int32 Index = 0; Index < Count; Index++)
		{
			Pointer[Index] = Staged[Index];
		}
	}
}
