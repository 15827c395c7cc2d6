/*
 * Rounds floats or doubles up, down or to nearest, and returns them as floating point, int32 or
 * int64. RoundNode works in two stages: RoundLanes makes each lane integral in the wanted
 * direction, then ToInteger converts it if the output is an integer type. The macros at the end
 * stamp out one entry point for each operation and type pair.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "VoxelComputeNodeRoundingKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	constexpr int32 CeilMode = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
	constexpr int32 FloorMode = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
	// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The modes are compile-time
	// constants because the rounding intrinsics need an immediate operand.
	constexpr int32 RoundMode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

	// The integral value in the direction of Mode, whatever the thread's rounding mode: one instruction per
	// register, lane by lane for the half-register steps of nodes with a wider output.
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
			// The 256-bit intrinsics need AVX, so the SSE4 target leaves this size to the loop
			// below.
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
					// Only lane 0 is rounded and read back; the zero vector just fills the upper
					// lanes.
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

	// Truncation of integral values: NaN, infinities and anything outside TOut give its most negative value,
	// the processor's own answer (never a C++ conversion, which leaves them undefined).
	template <typename TOut, typename V>
	VOXEL_LANE_INLINE auto ToInteger(const V Value)
	{
		typedef std::remove_cvref_t<decltype(Value[0])> T;
		constexpr int32 N = int32(sizeof(V) / sizeof(T));
		// TruncToInt is used only for a full step of W floats; other widths and types go lane by
		// lane.
		if constexpr (std::is_same_v<T, float> && std::is_same_v<TOut, int32> && N == W)
		{
			return TruncToInt(Value);
		}
		else
		{
			TLanes<TOut, N> Result;
			for (int32 Lane = 0; Lane < N; Lane++)
			{
				if constexpr (std::is_same_v<T, float> && std::is_same_v<TOut, int32>)
				{
					Result[Lane] = _mm_cvttss_si32(_mm_set_ss(Value[Lane]));
				}
				else if constexpr (std::is_same_v<T, float>)
				{
					// The 64-bit form keeps values beyond int32: 3e9 comes out as 3000000000,
					// where the int32 form gives -2147483648.
					Result[Lane] = _mm_cvttss_si64(_mm_set_ss(Value[Lane]));
				}
				else if constexpr (std::is_same_v<TOut, int32>)
				{
					Result[Lane] = _mm_cvttsd_si32(_mm_set_sd(Value[Lane]));
				}
				else
				{
					Result[Lane] = _mm_cvttsd_si64(_mm_set_sd(Value[Lane]));
				}
			}
			return Result;
		}
	}

	template <int32 Mode, typename TIn, typename TOut>
	VOXEL_LANE_INLINE void RoundNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<TOut>, TNodeInputs<TIn>>(Inputs, Outputs, Num, [](const auto Value) VOXEL_LANE_LAMBDA
		{
			// Rounding has to come first, as the conversion drops fractions towards zero: Floor of
			// -1.5 becomes -2.0 and then -2, while converting directly would give -1.
			const auto Integral = RoundLanes<Mode>(Value);
			if constexpr (std::is_floating_point_v<TOut>)
			{
				return Integral;
			}
			else
			{
				return ToInteger<TOut>(Integral);
			}
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

#define VOXEL_ROUNDING_KERNEL(Operation, Mode, Types, TIn, TOut) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Operation##_##Types)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		RoundNode<Mode, TIn, TOut>(Inputs, Outputs, Num); \
	}
// The type names are only pasted into the function name, so each must agree by hand with the two
// types after it.
#define VOXEL_ROUNDING_KERNELS(Operation, Mode) \
	VOXEL_ROUNDING_KERNEL(Operation, Mode, DoubleToDouble, double, double) \
	VOXEL_ROUNDING_KERNEL(Operation, Mode, DoubleToInt32, double, int32) \
	VOXEL_ROUNDING_KERNEL(Operation, Mode, DoubleToInt64, double, int64) \
	VOXEL_ROUNDING_KERNEL(Operation, Mode, FloatToFloat, float, float) \
	VOXEL_ROUNDING_KERNEL(Operation, Mode, FloatToInt32, float, int32) \
	VOXEL_ROUNDING_KERNEL(Operation, Mode, FloatToInt64, float, int64)

VOXEL_ROUNDING_KERNELS(Ceil, CeilMode)
VOXEL_ROUNDING_KERNELS(Floor, FloorMode)
VOXEL_ROUNDING_KERNELS(Round, RoundMode)
