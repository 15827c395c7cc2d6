#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelBufferConversionUtilities: whole-buffer element type conversions.
//
//     VoxelBufferConversionUtilities_Int32ToFloat(Ints.GetData(), Floats.GetData(), Ints.Num());
//
// Output i is made from input i alone; inputs and outputs must not overlap; Num <= 0 reads and writes
// nothing. Every target gives the same bits: nearest value, ties to even, in one rounding (also int64 to
// float); booleans read bit 0 only; NaN stays NaN (quiet). Any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelBufferConversionUtilities(KERNEL) \
	KERNEL(void, VoxelBufferConversionUtilities_BooleanToInt32, (const uint8* Values, int32* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_ByteToInt32, (const uint8* Values, int32* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_Int32ToFloat, (const int32* Values, float* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_Int32ToDouble, (const int32* Values, double* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_Int32ToInt64, (const int32* Values, int64* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_Int64ToFloat, (const int64* Values, float* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_Int64ToDouble, (const int64* Values, double* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_FloatToDouble, (const float* Values, double* OutValues, int32 Num), (Values, OutValues, Num)) \
	KERNEL(void, VoxelBufferConversionUtilities_DoubleToFloat, (const double* Values, float* OutValues, int32 Num), (Values, OutValues, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelBufferConversionUtilities)
