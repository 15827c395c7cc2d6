#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelCurveFunctionLibrary: a curve of compact keys sampled at every time of a buffer.
//
//     VoxelCurveFunctionLibrary_SampleCurve(Keys.GetData(), Keys.Num(), Times.GetData(), Num, Out.GetData());
//
// The segment of a time is found by a scan of all keys (a later match wins, a NaN time takes the last
// segment); segments extrapolate outside their keys; constant, linear or cubic by the mode of their first
// key. Fewer than two keys: one key gives its value everywhere, none gives 0. Num <= 0 writes nothing.
#define VOXEL_KERNEL_LIST_VoxelCurveFunctionLibrary(KERNEL) \
	KERNEL(void, VoxelCurveFunctionLibrary_SampleCurve, (const VoxelKernels::FRichCurveKey* Keys, int32 NumKeys, const float* Times, int32 Num, float* OutValues), (Keys, NumKeys, Times, Num, OutValues))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelCurveFunctionLibrary)
