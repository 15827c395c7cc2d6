#pragma once

#include "CoreTypes.h"
#include "VoxelKernelTypes.h"
#include "VoxelKernelVectorTypes.h"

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
}
