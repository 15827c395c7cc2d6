/*
 * Tests |A - B| <= Tolerance on floats or doubles and writes one bool byte per element; both entry
 * points share one template and differ only in the element type.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelComputeNodeNearlyEqualKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// Subtracted in the element's own precision, never fused or widened, so every target gives the same bytes.
	template <typename T>
	VOXEL_LANE_INLINE void NearlyEqual(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		RunComputeNode<TNodeOutputs<uint8>, TNodeInputs<T, T, T>>(Inputs, Outputs, Num, [](const auto A, const auto B, const auto Tolerance) VOXEL_LANE_LAMBDA
		{
			typedef std::remove_const_t<decltype(A)> V;
			typedef TBitsOf<V> U;
			// Clearing the sign bit gives the absolute value; for float the mask is 0x7FFFFFFF.
			const V Difference = V(U(A - B) & (~U{} >> 1));
			// An ordered comparison: false if an operand is NaN, and for two equal infinities,
			// whose difference is NaN.
			return ToBool(Difference <= Tolerance);
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_NearlyEqual_Double)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	NearlyEqual<double>(Inputs, Outputs, Num);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_NearlyEqual_Float)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	NearlyEqual<float>(Inputs, Outputs, Num);
}
