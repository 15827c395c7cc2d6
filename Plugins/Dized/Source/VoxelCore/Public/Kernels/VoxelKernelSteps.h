#pragma once

// The loop shape of element-wise kernels and the lane types built on VoxelKernelSimd.h that several
// kernel files need: W double lanes held as two registers, per-count loads and stores for the last
// step, and conversions between float, int32 and double lanes.
//
//	ForEachStep(Num, [&](const int32 Index, const int32 Count)
//	{
//		const FDoubleV X = LoadLanes<FDoubleV>(Positions + Index, Count);  // Count == W except in the last step
//		StoreLanes(Out + Index, ToFloat(X * X), Count);
//	});
//
// Whole steps get Count == W as a constant, so their loads and stores are plain vector moves; the one
// last step stages its Count active lanes through a zeroed vector: nothing at or past Num is read or
// written. Included only by kernel sources; everything lives in the target's namespace.

#include "Kernels/VoxelKernelSimd.h"

// Member functions of kernel-side helper structures (which live in the target's namespace).
#define VOXEL_LANE_MEMBER inline __attribute__((always_inline))

namespace VOXEL_KERNEL_NAMESPACE
{
	// Calls Body(Index, Count) for the whole steps of W elements of [0, Num), then once for the rest.
	// Num <= 0 calls nothing.
	template <typename FBody>
	VOXEL_LANE_INLINE void ForEachStep(const int32 Num, FBody&& Body)
	{
		if (Num <= 0)
		{
			return;
		}
		const int32 Aligned = Num / W * W;
		for (int32 Index = 0; Index < Aligned; Index += W)
		{
			Body(Index, W);
		}
		if (Aligned < Num)
		{
			Body(Aligned, Num - Aligned);
		}
	}

	// The partial copies test every lane against Count instead of looping to Count: a loop to Count is
	// a copy the compiler would turn into a call of memcpy, and kernels call nothing.
	template <typename V, typename T>
	VOXEL_LANE_INLINE V LoadLanes(const T* Pointer, const int32 Count)
	{
		if (Count == W)
		{
			return LoadU<V>(Pointer);
		}
		constexpr int32 NumElements = int32(sizeof(V) / sizeof(T));
		T Staged[NumElements] = {};
		for (int32 Lane = 0; Lane < NumElements; Lane++)
		{
			if (Lane < Count)
			{
				Staged[Lane] = Pointer[Lane];
			}
		}
		return LoadU<V>(Staged);
	}

	template <typename T, typename V>
	VOXEL_LANE_INLINE void StoreLanes(T* Pointer, const V& Value, const int32 Count)
	{
		if (Count == W)
		{
			StoreU(Pointer, Value);
			return;
		}
		constexpr int32 NumElements = int32(sizeof(V) / sizeof(T));
		T Staged[NumElements];
		StoreU(Staged, Value);
		for (int32 Lane = 0; Lane < NumElements; Lane++)
		{
			if (Lane < Count)
			{
				Pointer[Lane] = Staged[Lane];
			}
		}
	}

	// A * B + C in double, with one rounding where the target fuses.
	VOXEL_LANE_INLINE double MulAdd(const double A, const double B, const double C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return __builtin_fma(A, B, C);
#else
		return A * B + C;
#endif
	}

	typedef float FFloatH __attribute__((vector_size(W * 2)));
	typedef int32 FIntH __attribute__((vector_size(W * 2)));

	// W doubles as two registers: the low lanes first.
	struct FDoubleV
	{
		FDoubleH Lo;
		FDoubleH Hi;
	};

	VOXEL_LANE_INLINE FDoubleV Splat(const double Value)
	{
		return {FDoubleH{} + Value, FDoubleH{} + Value};
	}

	VOXEL_LANE_INLINE FDoubleV operator+(const FDoubleV A, const FDoubleV B) { return {A.Lo + B.Lo, A.Hi + B.Hi}; }
	VOXEL_LANE_INLINE FDoubleV operator-(const FDoubleV A, const FDoubleV B) { return {A.Lo - B.Lo, A.Hi - B.Hi}; }
	VOXEL_LANE_INLINE FDoubleV operator*(const FDoubleV A, const FDoubleV B) { return {A.Lo * B.Lo, A.Hi * B.Hi}; }
	VOXEL_LANE_INLINE FDoubleV operator/(const FDoubleV A, const FDoubleV B) { return {A.Lo / B.Lo, A.Hi / B.Hi}; }
	VOXEL_LANE_INLINE FDoubleV operator-(const FDoubleV A) { return {-A.Lo, -A.Hi}; }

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

	// A * B + C, with one rounding where the target fuses.
	VOXEL_LANE_INLINE FDoubleV MulAdd(const FDoubleV A, const FDoubleV B, const FDoubleV C)
	{
		return {MulAdd(A.Lo, B.Lo, C.Lo), MulAdd(A.Hi, B.Hi, C.Hi)};
	}

	VOXEL_LANE_INLINE FDoubleV Sqrt(const FDoubleV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return {(FDoubleH)_mm_sqrt_pd((__m128d)Value.Lo), (FDoubleH)_mm_sqrt_pd((__m128d)Value.Hi)};
#else
		return {(FDoubleH)_mm256_sqrt_pd((__m256d)Value.Lo), (FDoubleH)_mm256_sqrt_pd((__m256d)Value.Hi)};
#endif
	}

	// A > B ? A : B per lane: B on NaN and on equality, as maxpd.
	VOXEL_LANE_INLINE FDoubleV Max(const FDoubleV A, const FDoubleV B)
	{
		return {Max(A.Lo, B.Lo), Max(A.Hi, B.Hi)};
	}

	VOXEL_LANE_INLINE FDoubleV Abs(const FDoubleV Value)
	{
		constexpr int64 Mask = 0x7FFFFFFFFFFFFFFFll;
		return {(FDoubleH)((FInt64H)Value.Lo & Mask), (FDoubleH)((FInt64H)Value.Hi & Mask)};
	}

	// By instruction: converting the SSE4 target's 2-float halves, the compiler would go lane by lane.
	VOXEL_LANE_INLINE FDoubleV ToDouble(const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return {(FDoubleH)_mm_cvtps_pd((__m128)Value), (FDoubleH)_mm_cvtps_pd(_mm_movehl_ps((__m128)Value, (__m128)Value))};
#else
		return {(FDoubleH)_mm256_cvtps_pd(_mm256_castps256_ps128((__m256)Value)), (FDoubleH)_mm256_cvtps_pd(_mm256_extractf128_ps((__m256)Value, 1))};
#endif
	}

	VOXEL_LANE_INLINE FDoubleV ToDouble(const FIntV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		const FIntH Lo = __builtin_shufflevector(Value, Value, 0, 1);
		const FIntH Hi = __builtin_shufflevector(Value, Value, 2, 3);
#else
		const FIntH Lo = __builtin_shufflevector(Value, Value, 0, 1, 2, 3);
		const FIntH Hi = __builtin_shufflevector(Value, Value, 4, 5, 6, 7);
#endif
		return {__builtin_convertvector(Lo, FDoubleH), __builtin_convertvector(Hi, FDoubleH)};
	}

	// Rounds each lane to the nearest float.
	VOXEL_LANE_INLINE FFloatV ToFloat(const FDoubleV Value)
	{
		const FFloatH Lo = __builtin_convertvector(Value.Lo, FFloatH);
		const FFloatH Hi = __builtin_convertvector(Value.Hi, FFloatH);
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return __builtin_shufflevector(Lo, Hi, 0, 1, 2, 3);
#else
		return __builtin_shufflevector(Lo, Hi, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
	}

	VOXEL_LANE_INLINE FDoubleV LoadDoubles(const double* Pointer, const int32 Count)
	{
		if (Count == W)
		{
			return {LoadU<FDoubleH>(Pointer), LoadU<FDoubleH>(Pointer + HalfW)};
		}
		double Staged[W] = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Lane < Count)
			{
				Staged[Lane] = Pointer[Lane];
			}
		}
		return {LoadU<FDoubleH>(Staged), LoadU<FDoubleH>(Staged + HalfW)};
	}

	VOXEL_LANE_INLINE void StoreDoubles(double* Pointer, const FDoubleV Value, const int32 Count)
	{
		if (Count == W)
		{
			StoreU(Pointer, Value.Lo);
			StoreU(Pointer + HalfW, Value.Hi);
			return;
		}
		double Staged[W];
		StoreU(Staged, Value.Lo);
		StoreU(Staged + HalfW, Value.Hi);
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Lane < Count)
			{
				Pointer[Lane] = Staged[Lane];
			}
		}
	}

	// The void value: all 32 bits set, a quiet NaN recognised by its bits.
	VOXEL_LANE_INLINE float VoidValue()
	{
		return __builtin_bit_cast(float, 0xFFFFFFFFu);
	}

	VOXEL_LANE_INLINE FIntV IsVoid(const FFloatV Value)
	{
		return CompareEqual((FIntV)Value, -1);
	}

	// Bit 0 only: a flag byte of 2 is false.
	VOXEL_LANE_INLINE bool FlagBit(const bool& Flag)
	{
		uint8 Byte;
		__builtin_memcpy(&Byte, &Flag, 1);
		return (Byte & 1) != 0;
	}
}
