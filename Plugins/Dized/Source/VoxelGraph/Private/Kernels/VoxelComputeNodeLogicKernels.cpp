/*
 * Combines two bool bytes per element into a byte of 0 or 1, looking at bit 0 alone: 3 AND 2 is
 * false, since 3 & 2 = 2 has bit 0 clear.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelComputeNodeLogicKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

typedef TNodeOutputs<uint8> FBoolOut;
typedef TNodeInputs<uint8, uint8> FTwoBools;

// Bit 0 of a bytewise AND or OR depends on bit 0 of each operand alone, so whole bytes combine first.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_BooleanAND)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<FBoolOut, FTwoBools>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA { return IsTrue(A & B); });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_BooleanNAND)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	// IsTrue gives 0 or 1, so XOR with 1 negates it; ~ would turn 1 into 254, not 0.
	RunComputeNode<FBoolOut, FTwoBools>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA { return IsTrue(A & B) ^ 1; });
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_BooleanOR)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<FBoolOut, FTwoBools>(Inputs, Outputs, Num, [](const auto A, const auto B) VOXEL_LANE_LAMBDA { return IsTrue(A | B); });
}
