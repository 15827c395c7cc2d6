#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelTypes.h"
#include "Kernels/VoxelKernelVectorTypes.h"

// Records the graph module's kernels read, laid out exactly as the callers fill them.
//
//     const VoxelKernels::FTransform2f Transform{{M00, M01, M10, M11}, {TX, TY}};
//     VoxelBufferTransformUtilities_ApplyTransform2D(X, bConstantX, Y, bConstantY, Num, Transform, OutX, OutY);
//
// Constant flags are bytes of which only bit 0 counts, so a flag byte of 2 means "not constant".
namespace VoxelKernels
{
	typedef uint8 FConstantFlag;

	// A 2D affine map: the point, a row vector, times the matrix (row by row), then the translation.
	template <typename T>
	struct TTransform2
	{
		T M00;
		T M01;
		T M10;
		T M11;
		struct
		{
			T X;
			T Y;
		} Translation;
	};
	typedef TTransform2<float> FTransform2f;
	typedef TTransform2<double> FTransform2d;
	static_assert(sizeof(FTransform2f) == 24 && sizeof(FTransform2d) == 48);

	// The compact curve key of the fast curve path; not the engine's key of the same name.
	struct FRichCurveKey
	{
		float Time;
		float Value;
		float ArriveTangent;
		float LeaveTangent;
		// Mode of the segment that starts here: 0 constant, 1 linear, anything else cubic.
		int32 InterpMode;
	};
	static_assert(sizeof(FRichCurveKey) == 20);

	// One input of a compute-node kernel: Num elements at Data, or, when bit 0 of bIsConstant is set,
	// one element that stands for every index. Kernels read the flag as a byte: 0x02 is not constant.
	struct FVoxelInputBuffer
	{
		const void* Data;
		uint8 bIsConstant;
	};
	static_assert(sizeof(FVoxelInputBuffer) == 16);

	// The curve of an Interpolate element, one unsigned byte: 0 Linear to 14 CircularInOut.
	typedef uint8 EVoxelInterpolationType;
}

// Every compute-node kernel takes the node's inputs in pin order, one output pointer per output pin and
// the element count; the caller never passes an output that overlaps an input.
#define VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Node) \
	KERNEL(void, VoxelNode_VoxelComputeNode_##Node, (const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num), (Inputs, Outputs, Num))
