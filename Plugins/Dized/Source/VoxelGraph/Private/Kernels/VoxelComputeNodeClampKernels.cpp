/*
 * Limits values to a range, or maps them linearly from one range to another, for graph nodes. The
 * exported functions at the end pick the element type and, for the mapping, whether the position
 * is clamped; the templates pass a one-step lambda to RunComputeNode.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelComputeNodeClampKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// Lower bound first; each bound is the second operand, so it wins on equality and on NaN.
	template <typename T>
	VOXEL_LANE_INLINE void Clamp(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T>>(Inputs, Outputs, Num, [](const auto Value, const auto Lo, const auto Hi) VOXEL_LANE_LAMBDA
		{
			// With crossed bounds the upper one wins, as it is applied last: 5 with bounds 10 and
			// 0 becomes 10, then 0.
			return Min(Max(Value, Lo), Hi);
		});
	}

	template <typename T, bool bClamped>
	VOXEL_LANE_INLINE void MappedRange(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<T>, TNodeInputs<T, T, T, T, T>>(Inputs, Outputs, Num,
			[](const auto Value, const auto InMin, const auto InMax, const auto OutMin, const auto OutMax) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(Value)> V;
			const V Zero = {};
			const V One = Zero + T(1);
			// Position within the input range: 5 in 0..10 gives 0.5, which maps to 150 in
			// 100..200. A reversed range works too. Equal input bounds divide by zero, and the
			// unclamped form passes the infinity or NaN on.
			V Alpha = (Value - InMin) / (InMax - InMin);
			if constexpr (bClamped)
			{
				// Zero is the second operand, so a NaN position becomes 0 and the result starts
				// from OutMin.
				Alpha = Min(Max(Alpha, Zero), One);
			}
			const V Rest = One - Alpha;
			if constexpr (!bFused)
			{
				return OutMin * Rest + Alpha * OutMax;
			}
			else if constexpr (bClamped)
			{
				// The two fused forms round different products first, here OutMin * Rest and below
				// Alpha * OutMax; exchanging them can change the last bit.
				return MulAdd(Alpha, OutMax, OutMin * Rest);
			}
			else
			{
				return MulAdd(Rest, OutMin, Alpha * OutMax);
			}
		});
	}
}
}

#define VOXEL_CLAMP_KERNEL(Suffix, T) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_Clamp_##Suffix)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		Clamp<T>(Inputs, Outputs, Num); \
	}
VOXEL_CLAMP_KERNEL(Double, double)
VOXEL_CLAMP_KERNEL(Float, float)
VOXEL_CLAMP_KERNEL(Int32, int32)
VOXEL_CLAMP_KERNEL(Int64, int64)

#define VOXEL_MAPPED_RANGE_KERNEL(Name, T, bClamped) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Name)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		MappedRange<T, bClamped>(Inputs, Outputs, Num); \
	}
VOXEL_MAPPED_RANGE_KERNEL(MappedRangeValueClamped_Float, float, true)
VOXEL_MAPPED_RANGE_KERNEL(MappedRangeValueClamped_Double, double, true)
VOXEL_MAPPED_RANGE_KERNEL(MappedRangeValueUnclamped_Float, float, false)
VOXEL_MAPPED_RANGE_KERNEL(MappedRangeValueUnclamped_Double, double, false)
