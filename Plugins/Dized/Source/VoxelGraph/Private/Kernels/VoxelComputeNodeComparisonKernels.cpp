#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelComputeNodeComparisonKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

// The vector relations are the ordered ones for floating-point lanes and signed ones for integer lanes.
// Masks of 4-byte lanes go to the frame as they are, which packs four steps of them at once.
#define VOXEL_COMPARISON_KERNEL(Relation, Suffix, T, Operator) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Relation##_##Suffix)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		RunComputeNode<TNodeOutputs<uint8>, TNodeInputs<T, T>>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA \
		{ \
			if constexpr (sizeof(T) == 4) \
			{ \
				return FIntV(A Operator B); \
			} \
			else \
			{ \
				return ToBool(A Operator B); \
			} \
		}); \
	}
#define VOXEL_COMPARISON_KERNELS(Relation, Operator) \
	VOXEL_COMPARISON_KERNEL(Relation, Double, double, Operator) \
	VOXEL_COMPARISON_KERNEL(Relation, Float, float, Operator) \
	VOXEL_COMPARISON_KERNEL(Relation, Int32, int32, Operator) \
	VOXEL_COMPARISON_KERNEL(Relation, Int64, int64, Operator)

VOXEL_COMPARISON_KERNELS(Greater, >)
VOXEL_COMPARISON_KERNELS(GreaterEqual, >=)
VOXEL_COMPARISON_KERNELS(Less, <)
VOXEL_COMPARISON_KERNELS(LessEqual, <=)
