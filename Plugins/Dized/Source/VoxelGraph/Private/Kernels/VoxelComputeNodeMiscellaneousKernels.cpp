#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelFiniteMask.h"
#include "Kernels/VoxelKernelRotation.h"
#include "Kernels/VoxelComputeNodeMiscellaneousKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	typedef TNodeOutputs<int32> FIntOut;
	typedef TNodeOutputs<uint8> FBoolOut;
	typedef TNodeInputs<int32, int32> FTwoInts;
	typedef TNodeInputs<uint8, uint8> FTwoBools;
	typedef TNodeInputs<float, float> FTwoFloats;
	typedef TNodeInputs<float, float, float> FThreeFloats;
	typedef TNodeInputs<float, float, float, float> FFourFloats;
	typedef TNodeInputs<float, float, float, float, float, float> FSixFloats;
	typedef TNodeOutputs<float, float, float> FThreeFloatsOut;
	typedef TNodeOutputs<float, float, float, float> FFourFloatsOut;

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

// The step's lambda last, so that its commas need no protection.
#define VOXEL_BITS_KERNEL(Node, FOutputs, FInputs, ...) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Node)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num) \
	{ \
		RunComputeNode<FOutputs, FInputs>(Inputs, Outputs, Num, __VA_ARGS__); \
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
VOXEL_BITS_KERNEL(IsFinite, FBoolOut, TNodeInputs<float>, [](const FFloatV Value) VOXEL_LANE_LAMBDA { return FiniteMask(Value); })
VOXEL_BITS_KERNEL(ReplaceVoid, TNodeOutputs<float>, FTwoFloats, [](const FFloatV Value, const FFloatV Fallback) VOXEL_LANE_LAMBDA
{
	return Select(IsNaN(Value), Fallback, Value);
})

// Along x first, then along y; each sum fuses its first product where the target fuses.
VOXEL_BITS_KERNEL(BilinearInterpolation, TNodeOutputs<float>, FSixFloats,
	[](const FFloatV X, const FFloatV Y, const FFloatV X0Y0, const FFloatV X1Y0, const FFloatV X0Y1, const FFloatV X1Y1) VOXEL_LANE_LAMBDA
{
	const FFloatV One = Splat(1.0f);
	const FFloatV SX = One - X;
	const FFloatV Y0 = MulAdd(X0Y0, SX, X1Y0 * X);
	const FFloatV Y1 = MulAdd(X0Y1, SX, X1Y1 * X);
	return MulAdd(Y0, One - Y, Y1 * Y);
})

// Warm outside, cool and brighter inside, darker near the zero level, banded along the distance, and white
// right at the zero level; the quotient by Scale is the ramp's unit.
VOXEL_BITS_KERNEL(DistanceToColor, FFourFloatsOut, FTwoFloats, [](const FFloatV Distance, const FFloatV Scale) VOXEL_LANE_LAMBDA
{
	const FFloatV One = Splat(1.0f);
	const FFloatV X = Distance / Scale;
	const FFloatV AbsX = Abs(X);
	const FFloatV Side = Select(X > 0.0f, One, -One);
	const FFloatV Falloff = One - Exp(AbsX * -3.0f);
	const FFloatV Bands = MulAdd(SinCos(X * 150.0f).Cos, Splat(0.2f), Splat(0.8f));
	FFloatV R = (MulAdd(Side, Splat(-0.1f), One) * Falloff) * Bands;
	FFloatV G = (MulAdd(Side, Splat(-0.4f), One) * Falloff) * Bands;
	FFloatV B = (MulAdd(Side, Splat(-0.7f), One) * Falloff) * Bands;
	const FIntV Fading = AbsX < 0.01f;
	if (AnyBits(Fading))
	{
		const FFloatV T = AbsX / 0.01f;
		const FFloatV Fade = Select(Fading, (Splat(3.0f) - (T + T)) * (T * T), One);
		const FFloatV M = One - Fade;
		const FFloatV Weight = One - M;
		R = MulAdd(R, Weight, M);
		G = MulAdd(G, Weight, M);
		B = MulAdd(B, Weight, M);
	}
	return std::tuple<FFloatV, FFloatV, FFloatV, FFloatV>(R, G, B, One);
})

// The pins come Roll, Pitch, Yaw; the conversion takes Pitch, Yaw, Roll.
VOXEL_BITS_KERNEL(MakeQuaternion, FFourFloatsOut, FThreeFloats, [](const FFloatV Roll, const FFloatV Pitch, const FFloatV Yaw) VOXEL_LANE_LAMBDA
{
	const FQuaternionLanes Q = MakeQuaternionFromEuler(Pitch, Yaw, Roll);
	return std::tuple<FFloatV, FFloatV, FFloatV, FFloatV>(Q.X, Q.Y, Q.Z, Q.W);
})

VOXEL_BITS_KERNEL(BreakQuaternion, FThreeFloatsOut, FFourFloats,
	[](const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV W) VOXEL_LANE_LAMBDA
{
	const FEulerLanes Euler = MakeEulerFromQuaternion(X, Y, Z, W);
	return std::tuple<FFloatV, FFloatV, FFloatV>(Euler.Roll, Euler.Pitch, Euler.Yaw);
})

#define VOXEL_ROTATION_FROM_AXIS_KERNEL(Name, Axis) \
	VOXEL_BITS_KERNEL(Name, FFourFloatsOut, FThreeFloats, [](const FFloatV X, const FFloatV Y, const FFloatV Z) VOXEL_LANE_LAMBDA \
	{ \
		const FQuaternionLanes Q = MakeQuaternionFromAxis<Axis>(X, Y, Z); \
		return std::tuple<FFloatV, FFloatV, FFloatV, FFloatV>(Q.X, Q.Y, Q.Z, Q.W); \
	})
VOXEL_ROTATION_FROM_AXIS_KERNEL(MakeRotationFromX, 0)
VOXEL_ROTATION_FROM_AXIS_KERNEL(MakeRotationFromY, 1)
VOXEL_ROTATION_FROM_AXIS_KERNEL(MakeRotationFromZ, 2)
