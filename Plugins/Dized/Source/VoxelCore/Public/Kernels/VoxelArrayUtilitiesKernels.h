#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelKernelTypes.h"

// Kernel file ArrayUtilities: all-equal tests, min/max reductions, float widening, the negative-zero
// fix-up and octahedral packing, each a pure function of its arguments, callable from any thread at
// once. Call the plain name; it picks the best variant for this processor on first use:
//
//     int32 Min, Max;
//     ArrayUtilities_GetMinMax_uint8(Bytes.GetData(), Bytes.Num(), &Min, &Max);
//     if (ArrayUtilities_AllEqual_uint8(Bytes.GetData(), Bytes.Num(), 0)) { ... }
//
// Arrays need no alignment. Kernels that start from the first element read it whatever Num is, so
// their callers pass Num >= 1; every other kernel treats Num <= 0 as an empty array. Outputs never
// alias inputs unless a line says so. "NaN: by position" means a NaN compares false, so whether it
// reaches the result depends on where it lies and on the lane count; use the Safe forms to keep
// infinities and NaN out of a range.
#define VOXEL_KERNEL_LIST_ArrayUtilities(KERNEL) \
	/* Every element's bits equal Value's; Num <= 0: true. */ \
	KERNEL(bool, ArrayUtilities_AllEqual_uint8, (const uint8* Values, int32 Num, uint8 Value), (Values, Num, Value)) \
	/* As above for 16-bit elements. */ \
	KERNEL(bool, ArrayUtilities_AllEqual_uint16, (const uint16* Values, int32 Num, uint16 Value), (Values, Num, Value)) \
	/* As above for 32-bit elements. */ \
	KERNEL(bool, ArrayUtilities_AllEqual_uint32, (const uint32* Values, int32 Num, uint32 Value), (Values, Num, Value)) \
	/* As above for 64-bit elements (a bit array's whole words). */ \
	KERNEL(bool, ArrayUtilities_AllEqual_uint64, (const uint64* Values, int32 Num, uint64 Value), (Values, Num, Value)) \
	/* Smallest element; needs Num >= 1. */ \
	KERNEL(uint16, ArrayUtilities_GetMin_uint16, (const uint16* Values, int32 Num), (Values, Num)) \
	/* Largest element; needs Num >= 1. */ \
	KERNEL(uint16, ArrayUtilities_GetMax_uint16, (const uint16* Values, int32 Num), (Values, Num)) \
	/* Smallest element; needs Num >= 1; NaN: by position. */ \
	KERNEL(float, ArrayUtilities_GetMin_float, (const float* Values, int32 Num), (Values, Num)) \
	/* Largest element; needs Num >= 1; NaN: by position. */ \
	KERNEL(float, ArrayUtilities_GetMax_float, (const float* Values, int32 Num), (Values, Num)) \
	/* Smallest absolute value (sign bit cleared); needs Num >= 1; NaN: by position. */ \
	KERNEL(float, ArrayUtilities_GetAbsMin, (const float* Values, int32 Num), (Values, Num)) \
	/* Largest absolute value; needs Num >= 1; NaN: by position. */ \
	KERNEL(float, ArrayUtilities_GetAbsMax, (const float* Values, int32 Num), (Values, Num)) \
	/* Smallest absolute value of the finite elements (infinities and NaN skipped); none or Num <= 0: FLT_MAX. */ \
	KERNEL(float, ArrayUtilities_GetAbsMinSafe, (const float* Values, int32 Num), (Values, Num)) \
	/* Largest absolute value of the finite elements; none or Num <= 0: -FLT_MAX. */ \
	KERNEL(float, ArrayUtilities_GetAbsMaxSafe, (const float* Values, int32 Num), (Values, Num)) \
	/* Range widened to int32; always writes both; Num <= 0: 2147483647 and -2147483647. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_uint8, (const uint8* Values, int32 Num, int32* OutMin, int32* OutMax), (Values, Num, OutMin, OutMax)) \
	/* As above for 16-bit elements. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_uint16, (const uint16* Values, int32 Num, int32* OutMin, int32* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Range; always writes both; Num <= 0: 2147483647 and -2147483647 (the maximum starts there, not at INT32_MIN). */ \
	KERNEL(void, ArrayUtilities_GetMinMax_int32, (const int32* Values, int32 Num, int32* OutMin, int32* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Range; always writes both; Num <= 0: INT64_MAX and -INT64_MAX. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_int64, (const int64* Values, int32 Num, int64* OutMin, int64* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Range; needs Num >= 1; NaN: by position. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_float, (const float* Values, int32 Num, float* OutMin, float* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Range; needs Num >= 1; NaN: by position. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_double, (const double* Values, int32 Num, double* OutMin, double* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Per-component range (need not be an element); needs Num >= 1; NaN: by position. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_float2, (const VoxelKernels::float2* Values, int32 Num, VoxelKernels::float2* OutMin, VoxelKernels::float2* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Per-byte range in memory order (need not be a colour of the array); needs Num >= 1. */ \
	KERNEL(void, ArrayUtilities_GetMinMax_Color, (const VoxelKernels::FColor* Values, int32 Num, VoxelKernels::FColor* OutMin, VoxelKernels::FColor* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Range of the finite elements; always writes both; none or Num <= 0: FLT_MAX and -FLT_MAX. */ \
	KERNEL(void, ArrayUtilities_GetMinMaxSafe_float, (const float* Values, int32 Num, float* OutMin, float* OutMax), (Values, Num, OutMin, OutMax)) \
	/* Range of the finite elements; always writes both; none or Num <= 0: +inf and -inf. */ \
	KERNEL(void, ArrayUtilities_GetMinMaxSafe_double, (const double* Values, int32 Num, double* OutMin, double* OutMax), (Values, Num, OutMin, OutMax)) \
	/* OutValues[i] = Values[i] widened (exact; a signalling NaN comes out quiet); Num <= 0: nothing; no overlap. */ \
	KERNEL(void, ArrayUtilities_FloatToDouble, (double* OutValues, const float* Values, int32 Num), (OutValues, Values, Num)) \
	/* In place: -0.0 becomes +0.0, every other value (NaN included) is neither changed nor written; Num <= 0: nothing. */ \
	KERNEL(void, ArrayUtilities_FixupSignBit, (float* Values, int32 Num), (Values, Num)) \
	/* Packs Vectors[i] (normalised first; zero length packs as +Z; a NaN coordinate gives code 0); Num <= 0: nothing; no overlap. */ \
	KERNEL(void, ArrayUtilities_MakeOctahedrons_AOS, (const VoxelKernels::float3* Vectors, VoxelKernels::FVoxelOctahedron* OutOctahedrons, int32 Num), (Vectors, OutOctahedrons, Num)) \
	/* The same bytes from three coordinate arrays; Num <= 0: nothing; no overlap. */ \
	KERNEL(void, ArrayUtilities_MakeOctahedrons_SOA, (const float* VectorsX, const float* VectorsY, const float* VectorsZ, VoxelKernels::FVoxelOctahedron* OutOctahedrons, int32 Num), (VectorsX, VectorsY, VectorsZ, OutOctahedrons, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_ArrayUtilities)
