/*
 * Evaluates one of fifteen interpolation curves from A to B per element, picked by a type byte
 * that may differ between neighbouring lanes. The step lambda widens the bytes, offers the step to
 * the curves in turn, and blends each result into one vector by mask. Pending holds the lanes
 * still without a value and is shared by the calls.
 */
#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelInterpolationNodesImpl.h"
#include "Kernels/VoxelComputeNodeInterpolateKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

// Each curve runs only for the steps that hold one of its lanes, and the visit stops once every lane has
// its value: a constant type costs one curve. Types 15 to 255 give +0.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_Interpolate)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
{
	RunComputeNode<TNodeOutputs<float>, TNodeInputs<uint8, float, float, float, float, int32>>(Inputs, Outputs, Num,
		[](const FUInt8V TypeBytes, const FFloatV A, const FFloatV B, const FFloatV Alpha, const FFloatV Exponent, const FIntV Steps) VOXEL_LANE_LAMBDA
	{
		const FIntV Types = __builtin_convertvector(TypeBytes, FIntV);
		FFloatV Result = {};
		// The bytes are unsigned, so no lower bound is needed. Types 2, 2, 9, 200 start with three
		// lanes pending: curve 2 clears two, curve 9 the last, and calls 10 to 14 return at once.
		FIntV Pending = CompareLess(Types, 15);
		const auto Curve = [&](const int32 Type, const auto& Evaluate) VOXEL_LANE_LAMBDA
		{
			if (!AnyBits(Pending))
			{
				return;
			}
			const FIntV Lanes = CompareEqual(Types, Type);
			if (!AnyBits(Lanes))
			{
				return;
			}
			Result = Select(Lanes, Evaluate(), Result);
			Pending = Pending & ~Lanes;
		};
		// Curves are passed as lambdas so that nothing is computed before both tests pass. A
		// number from 0 to 14 without a call would leave its lanes at 0.
		Curve(0, [&]() VOXEL_LANE_LAMBDA { return InterpLinear(A, B, Alpha); });
		Curve(1, [&]() VOXEL_LANE_LAMBDA { return InterpSmoothStep(A, B, Alpha); });
		Curve(2, [&]() VOXEL_LANE_LAMBDA { return InterpStep(A, B, Alpha, Steps); });
		Curve(3, [&]() VOXEL_LANE_LAMBDA { return InterpSinIn(A, B, Alpha); });
		Curve(4, [&]() VOXEL_LANE_LAMBDA { return InterpSinOut(A, B, Alpha); });
		Curve(5, [&]() VOXEL_LANE_LAMBDA { return InterpSinInOut(A, B, Alpha); });
		Curve(6, [&]() VOXEL_LANE_LAMBDA { return InterpEaseIn(A, B, Alpha, Exponent); });
		Curve(7, [&]() VOXEL_LANE_LAMBDA { return InterpEaseOut(A, B, Alpha, Exponent); });
		Curve(8, [&]() VOXEL_LANE_LAMBDA { return InterpEaseInOut(A, B, Alpha, Exponent); });
		Curve(9, [&]() VOXEL_LANE_LAMBDA { return InterpExpoIn(A, B, Alpha); });
		Curve(10, [&]() VOXEL_LANE_LAMBDA { return InterpExpoOut(A, B, Alpha); });
		Curve(11, [&]() VOXEL_LANE_LAMBDA { return InterpExpoInOut(A, B, Alpha); });
		Curve(12, [&]() VOXEL_LANE_LAMBDA { return InterpCircularIn(A, B, Alpha); });
		Curve(13, [&]() VOXEL_LANE_LAMBDA { return InterpCircularOut(A, B, Alpha); });
		Curve(14, [&]() VOXEL_LANE_LAMBDA { return InterpCircularInOut(A, B, Alpha); });
		return Result;
	});
}
