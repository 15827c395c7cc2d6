#include "Kernels/VoxelComputeNodeFrame.h"
#include "VoxelComputeNodeBitsKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	typedef TNodeOutputs<int32> FIntOut;
	typedef TNodeOutputs<uint8> FBoolOut;
	typedef TNodeInputs<int32, int32> FTwoInts;
	typedef TNodeInputs<uint8, uint8> FTwoBools;
	typedef TNodeInputs<float, float> FTwoFloats;

	// Counts limited to 0..31 by signed comparison, so no count of 32 or more reaches the shift.
	VOXEL_LANE_INLINE FIntV ShiftCount(const FIntV Shift)
	{
		const FIntV Zero = {};
		const FIntV Max = Zero + 31;
		const FIntV Low = Select(CompareGreater(Shift, Zero), Shift, Zero);
		return Select(CompareGreater(Max, Low), Low, Max);
	}

	VOXEL_LANE_INLINE FIntV IsNaN(const FFloatV Value)
	{
		return Value != Value;
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

#define VOXEL_BITS_KERNEL(Node, FOutputs, FInputs, Lambda) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Node)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		RunComputeNode<FOutputs, FInputs>(Inputs, Outputs, Num, Lambda); \
	}

VOXEL_BITS_KERNEL(Bitwise_And, FIntOut, FTwoInts, [](const FIntV A, const FIntV B) VOXEL_LANE_LAMBDA { return A & B; })
VOXEL_BITS_KERNEL(Bitwise_Or, FIntOut, FTwoInts, [](const FIntV A, const FIntV B) VOXEL_LANE_LAMBDA { return A | B; })
VOXEL_BITS_KERNEL(Bitwise_Xor, FIntOut, FTwoInts, [](const FIntV A, const FIntV B) VOXEL_LANE_LAMBDA { return A ^ B; })
VOXEL_BITS_KERNEL(Bitwise_Not, FIntOut, TNodeInputs<int32>, [](const FIntV A) VOXEL_LANE_LAMBDA { return ~A; })
// Shifted as unsigned lanes: the bits that pass bit 31 are dropped, never an overflow.
VOXEL_BITS_KERNEL(LeftShift, FIntOut, FTwoInts, [](const FIntV Value, const FIntV Shift) VOXEL_LANE_LAMBDA
{
	return (FIntV)((FUIntV)Value << (FUIntV)ShiftCount(Shift));
})
VOXEL_BITS_KERNEL(RightShift, FIntOut, FTwoInts, [](const FIntV Value, const FIntV Shift) VOXEL_LANE_LAMBDA
{
	return Value >> ShiftCount(Shift);
})

// Bit 0 of a bytewise OR or XOR depends on bit 0 of each operand alone.
VOXEL_BITS_KERNEL(BooleanNOR, FBoolOut, FTwoBools, [](const FUInt8V A, const FUInt8V B) VOXEL_LANE_LAMBDA { return IsTrue(A | B) ^ 1; })
VOXEL_BITS_KERNEL(BooleanNOT, FBoolOut, TNodeInputs<uint8>, [](const FUInt8V A) VOXEL_LANE_LAMBDA { return IsTrue(A) ^ 1; })
VOXEL_BITS_KERNEL(BooleanXOR, FBoolOut, FTwoBools, [](const FUInt8V A, const FUInt8V B) VOXEL_LANE_LAMBDA { return IsTrue(A ^ B); })

VOXEL_BITS_KERNEL(IsVoid, FBoolOut, TNodeInputs<float>, [](const FFloatV Value) VOXEL_LANE_LAMBDA { return ToBool(IsNaN(Value)); })
// On the bits, whatever the floating-point modes: the exponent field is not all ones.
VOXEL_BITS_KERNEL(IsFinite, FBoolOut, TNodeInputs<float>, [](const FFloatV Value) VOXEL_LANE_LAMBDA
{
	return ToBool(~CompareEqual((FIntV)Value & 0x7F800000, 0x7F800000));
})
VOXEL_BITS_KERNEL(ReplaceVoid, TNodeOutputs<float>, FTwoFloats, [](const FFloatV Value, const FFloatV Fallback) VOXEL_LANE_LAMBDA
{
	return Select(IsNaN(Value), Fallback, Value);
})
