/*
 * Lists the array kernels once as an X-macro and passes that list to the declaring macro, which
 * turns each entry into five extern "C" functions: the plain name and its _sse4, _avx, _avx2 and
 * _avx512skx variants. An entry holds the return type, the name, the typed parameters and the bare
 * argument names in the same order, so that a forwarding call can be generated from it. Functions
 * with C linkage cannot be overloaded, so the element type is part of the name where several types
 * share an operation. Arrays arrive as a raw pointer with an int32 count, and paired results leave
 * through Out pointers.
 */
#pragma once

#include "CoreTypes.h"
#include "VoxelKernelDeclare.h"
#include "VoxelKernelTypes.h"

// Kernel file ArrayUtilities: all-equal tests, reductions, float widening, sign fix-up, octahedral packing.
#define VOXEL_KERNEL_LIST_ArrayUtilities(KERNEL) \
	KERNEL(bool, ArrayUtilities_AllEqual_uint8, (const uint8* Values, int32 Num, uint8 Value), (Values, Num, Value)) \
	KERNEL(bool, ArrayUtilities_AllEqual_uint16, (const uint16* Values, int32 Num, uint16 Value), (Values, Num, Value)) \
	KERNEL(bool, ArrayUtilities_AllEqual_uint32, (const uint32* Values, int32 Num, uint32 Value), (Values, Num, Value)) \
	KERNEL(bool, ArrayUtilities_AllEqual_uint64, (const uint64* Values, int32 Num, uint64 Value), (Values, Num, Value)) \
	KERNEL(uint16, ArrayUtilities_GetMin_uint16, (const uint16* Values, int32 Num), (Values, Num)) \
	KERNEL(uint16, ArrayUtilities_GetMax_uint16, (const uint16* Values, int32 Num), (Values, Num)) \
	KERNEL(float, ArrayUtilities_GetMin_float, (const float* Values, int32 Num), (Values, Num)) \
	KERNEL(float, ArrayUtilities_GetMax_float, (const float* Values, int32 Num), (Values, Num)) \
	KERNEL(float, ArrayUtilities_GetAbsMin, (const float* Values, int32 Num), (Values, Num)) \
	KERNEL(float, ArrayUtilities_GetAbsMax, (const float* Values, int32 Num), (Values, Num)) \
	KERNEL(float, ArrayUtilities_GetAbsMinSafe, (const float* Values, int32 Num), (Values, Num)) \
	KERNEL(float, ArrayUtilities_GetAbsMaxSafe, (const float* Values, int32 Num), (Values, Num)) \
	KERNEL(void, ArrayUtilities_GetMinMax_uint8, (const uint8* Values, int32 Num, int32* OutMin, int32* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_uint16, (const uint16* Values, int32 Num, int32* OutMin, int32* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_int32, (const int32* Values, int32 Num, int32* OutMin, int32* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_int64, (const int64* Values, int32 Num, int64* OutMin, int64* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_float, (const float* Values, int32 Num, float* OutMin, float* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_double, (const double* Values, int32 Num, double* OutMin, double* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_float2, (const VoxelKernels::float2* Values, int32 Num, VoxelKernels::float2* OutMin, VoxelKernels::float2* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMax_Color, (const VoxelKernels::FColor* Values, int32 Num, VoxelKernels::FColor* OutMin, VoxelKernels::FColor* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMaxSafe_float, (const float* Values, int32 Num, float* OutMin, float* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_GetMinMaxSafe_double, (const double* Values, int32 Num, double* OutMin, double* OutMax), (Values, Num, OutMin, OutMax)) \
	KERNEL(void, ArrayUtilities_FloatToDouble, (double* OutValues, const float* Values, int32 Num), (OutValues, Values, Num)) \
	KERNEL(void, ArrayUtilities_FixupSignBit, (float* Values, int32 Num), (Values, Num)) \
	KERNEL(void, ArrayUtilities_MakeOctahedrons_AOS, (const VoxelKernels::float3* Vectors, VoxelKernels::FVoxelOctahedron* OutOctahedrons, int32 Num), (Vectors, OutOctahedrons, Num)) \
	KERNEL(void, ArrayUtilities_MakeOctahedrons_SOA, (const float* VectorsX, const float* VectorsY, const float* VectorsZ, VoxelKernels::FVoxelOctahedron* OutOctahedrons, int32 Num), (VectorsX, VectorsY, VectorsZ, OutOctahedrons, Num))

// One entry such as ArrayUtilities_GetAbsMin becomes that name plus ArrayUtilities_GetAbsMin_sse4
// and the other three suffixes, all with the same parameters; the argument list goes unused in
// this expansion. Parameters and arguments must keep their parentheses in the list, or their
// commas would split them into extra macro arguments. After changing a signature, change every
// definition too: C names carry no parameter types, so the linker does not notice a mismatch.
VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_ArrayUtilities)
