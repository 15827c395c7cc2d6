#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelMathFunctionLibrary: octahedral normals and smooth minimum, maximum and subtraction.
//
//     VoxelMathFunctionLibrary_SmoothMin(A, bConstantA, B, bConstantB, K, bConstantK, Num, OutAlpha, OutDistance);
//
// MakeNormal packs exactly as ArrayUtilities_MakeOctahedrons (one codec); BreakNormal always returns unit
// vectors. The smooth kernels test voids (NaN) first: a void A gives alpha 1 and B (-B for the subtraction),
// a void B alpha 0 and A; k = 0 takes the plain minimum or maximum without dividing. Flags: bit 0 only;
// Num <= 0 reads and writes nothing; outputs must not overlap inputs. Fused targets may differ in last bits.
#define VOXEL_KERNEL_LIST_VoxelMathFunctionLibrary(KERNEL) \
	KERNEL(void, VoxelMathFunctionLibrary_MakeNormal, (const float* X, VoxelKernels::FConstantFlag bConstantX, const float* Y, VoxelKernels::FConstantFlag bConstantY, const float* Z, VoxelKernels::FConstantFlag bConstantZ, VoxelKernels::FVoxelOctahedron* OutNormals, int32 Num), (X, bConstantX, Y, bConstantY, Z, bConstantZ, OutNormals, Num)) \
	KERNEL(void, VoxelMathFunctionLibrary_BreakNormal, (const VoxelKernels::FVoxelOctahedron* Normals, float* OutX, float* OutY, float* OutZ, int32 Num), (Normals, OutX, OutY, OutZ, Num)) \
	KERNEL(void, VoxelMathFunctionLibrary_SmoothMin, (const float* A, VoxelKernels::FConstantFlag bConstantA, const float* B, VoxelKernels::FConstantFlag bConstantB, const float* Smoothness, VoxelKernels::FConstantFlag bConstantSmoothness, int32 Num, float* OutAlpha, float* OutDistance), (A, bConstantA, B, bConstantB, Smoothness, bConstantSmoothness, Num, OutAlpha, OutDistance)) \
	KERNEL(void, VoxelMathFunctionLibrary_SmoothMax, (const float* A, VoxelKernels::FConstantFlag bConstantA, const float* B, VoxelKernels::FConstantFlag bConstantB, const float* Smoothness, VoxelKernels::FConstantFlag bConstantSmoothness, int32 Num, float* OutAlpha, float* OutDistance), (A, bConstantA, B, bConstantB, Smoothness, bConstantSmoothness, Num, OutAlpha, OutDistance)) \
	KERNEL(void, VoxelMathFunctionLibrary_SmoothSubtraction, (const float* A, VoxelKernels::FConstantFlag bConstantA, const float* B, VoxelKernels::FConstantFlag bConstantB, const float* Smoothness, VoxelKernels::FConstantFlag bConstantSmoothness, int32 Num, float* OutAlpha, float* OutDistance), (A, bConstantA, B, bConstantB, Smoothness, bConstantSmoothness, Num, OutAlpha, OutDistance))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelMathFunctionLibrary)
