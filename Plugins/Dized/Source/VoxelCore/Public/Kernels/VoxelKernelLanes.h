#pragma once

// Rounding, square roots and multiply-adds on lane vectors of any width the compute-node frame makes:
// a whole register of floats or doubles, or the half-register steps of nodes that mix in 8-byte elements
// (4 floats, or 2 on the SSE4 target).
//
//     const auto Integral = RoundLanes<_MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC>(Quotient);
//     const auto Length = SqrtLanes(MulAddLanes(X, X, Y * Y));
//
// One instruction per register where the width has one, lane by lane otherwise; the results are the same
// either way. Square roots are correctly rounded; MulAddLanes rounds once on the fused targets only.

#include "Kernels/VoxelKernelSimd.h"

#include <type_traits>

namespace VOXEL_KERNEL_NAMESPACE
{
	// The integral value in the direction of Mode, whatever the thread's rounding mode.
	template <int32 Mode, typename V>
	VOXEL_LANE_INLINE V RoundLanes(const V Value)
	{
		typedef std::remove_cvref_t<decltype(Value[0])> T;
		if constexpr (std::is_same_v<T, float> && sizeof(V) == 16)
		{
			return (V)_mm_round_ps((__m128)Value, Mode);
		}
		else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
		{
			return (V)_mm_round_pd((__m128d)Value, Mode);
		}
#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
		else if constexpr (std::is_same_v<T, float> && sizeof(V) == 32)
		{
			return (V)_mm256_round_ps((__m256)Value, Mode);
		}
		else if constexpr (std::is_same_v<T, double> && sizeof(V) == 32)
		{
			return (V)_mm256_round_pd((__m256d)Value, Mode);
		}
#endif
		else
		{
			V Result;
			for (int32 Lane = 0; Lane < int32(sizeof(V) / sizeof(T)); Lane++)
			{
				if constexpr (std::is_same_v<T, float>)
				{
					Result[Lane] = _mm_cvtss_f32(_mm_round_ss(_mm_setzero_ps(), _mm_set_ss(Value[Lane]), Mode));
				}
				else
				{
					Result[Lane] = _mm_cvtsd_f64(_mm_round_sd(_mm_setzero_pd(), _mm_set_sd(Value[Lane]), Mode));
				}
			}
			return Result;
		}
	}

	// The processor's square root, never a library call (which could set errno for a negative argument).
	template <typename V>
	VOXEL_LANE_INLINE V SqrtLanes(const V Value)
	{
		typedef std::remove_cvref_t<decltype(Value[0])> T;
		if constexpr (std::is_same_v<T, float> && sizeof(V) == 16)
		{
			return (V)_mm_sqrt_ps((__m128)Value);
		}
		else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
		{
			return (V)_mm_sqrt_pd((__m128d)Value);
		}
#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
		else if constexpr (std::is_same_v<T, float> && sizeof(V) == 32)
		{
			return (V)_mm256_sqrt_ps((__m256)Value);
		}
		else if constexpr (std::is_same_v<T, double> && sizeof(V) == 32)
		{
			return (V)_mm256_sqrt_pd((__m256d)Value);
		}
#endif
		else
		{
			V Result;
			for (int32 Lane = 0; Lane < int32(sizeof(V) / sizeof(T)); Lane++)
			{
				if constexpr (std::is_same_v<T, float>)
				{
					Result[Lane] = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(Value[Lane])));
				}
				else
				{
					Result[Lane] = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(Value[Lane])));
				}
			}
			return Result;
		}
	}

	// A * B + C: one rounding on the fused targets (whose steps are always 16 or 32 bytes), two elsewhere.
	template <typename V>
	VOXEL_LANE_INLINE V MulAddLanes(const V A, const V B, const V C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		typedef std::remove_cvref_t<decltype(A[0])> T;
		if constexpr (std::is_same_v<T, float> && sizeof(V) == 16)
		{
			return (V)_mm_fmadd_ps((__m128)A, (__m128)B, (__m128)C);
		}
		else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
		{
			return (V)_mm_fmadd_pd((__m128d)A, (__m128d)B, (__m128d)C);
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			static_assert(sizeof(V) == 32);
			return (V)_mm256_fmadd_ps((__m256)A, (__m256)B, (__m256)C);
		}
		else
		{
			static_assert(sizeof(V) == 32);
			return (V)_mm256_fmadd_pd((__m256d)A, (__m256d)B, (__m256d)C);
		}
#else
		return A * B + C;
#endif
	}
}
