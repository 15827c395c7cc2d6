/*
 * Rounds arrays of floats or doubles up, down or to nearest, writing the same type, int32 or
 * int64. Each exported function fixes a rounding mode and a type pair and calls RoundNode, which
 * hands RunComputeNode a lambda working on one vector of lanes. Rounding comes before integer
 * conversion, so the truncating conversion has no fraction left to drop.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelLanes.h"
#include "Kernels/VoxelComputeNodeRoundingKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	constexpr int32 CeilMode = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
	constexpr int32 FloorMode = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
	// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
	constexpr int32 RoundMode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

	// Truncation of integral values: NaN, infinities and anything outside TOut give its most negative value,
	// the processor's own answer (never a C++ conversion, which leaves them undefined).
	template <typename TOut, typename V>
	VOXEL_LANE_INLINE auto ToInteger(const V Value)
	{
		typedef std::remove_cvref_t<decltype(Value[0])> T;
		// Lane count from the sizes: a 32-byte vector of floats gives N = 8.
		constexpr int32 N = int32(sizeof(V) / sizeof(T));
		// Only W floats going to int32 are converted as a whole vector; other widths and types go
		// lane by lane.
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
			const auto Integral = RoundLanes<Mode>(Value);
			if constexpr (std::is_floating_point_v<TOut>)
			{
				return Integral;
			}
			else
			{
				// Floor of -1.5 arrives here as -2 and stays -2; truncating the raw input would
				// give -1.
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
// Floating-point outputs keep the input's type; integer outputs come in both widths for either
// input.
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
