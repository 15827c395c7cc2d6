#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelKernelTypes.h"

// Kernel file VoxelTextureFunctionLibraryColor: linear red, green, blue and alpha per 2D position from a texture
// of SizeX x SizeY FColor texels (bytes B, G, R, A; row-major, repeating endlessly), by nearest, bilinear or
// bicubic (Catmull-Rom) filtering. Its own processor level, apart from the scalar texture kernels.
//
//	VoxelTextureFunctionLibrary_SampleBicubic_Color(R, G, B, A, Texels, X, Y, bXIsOne, bYIsOne, Num, bSRGB, Scale, SizeX, SizeY);
//
// Positions map to texel coordinates as for the scalar kernels (p * (float(Size) / Scale), no half-texel shift).
// With bSRGB, red, green and blue bytes decode through VoxelTextureFunctionLibrary_sRGBToLinearTable before any
// filtering; otherwise they, and alpha always (alpha is never decoded), are filtered as 0-255 and the result
// divided by 255 (a true division). Nothing is clamped. Nearest gives the same bits on every variant and reads the
// texel that -2^31 wraps to for a NaN or infinite coordinate; bilinear and bicubic give NaN there (in every
// channel) and round their last bits per variant: fused multiply-adds in _avx2 and _avx512skx, and bicubic on
// power-of-two textures evaluates a group of lanes whose stencils all stay inside the texture in another order.
// A size of 0 or less reads no texel and writes NaN everywhere. Only element 0 of a position array whose flag
// (bit 0) is set is read. The four outputs must not overlap each other or an input; Num <= 0 touches nothing.
#define VOXEL_COLOR_TEXTURE_KERNEL_PARAMS \
	(float* OutR, float* OutG, float* OutB, float* OutA, const VoxelKernels::FColor* Texels, const float* PositionX, const float* PositionY, \
	const bool bIsPositionXConstant, const bool bIsPositionYConstant, const int32 Num, const bool bSRGB, const float Scale, const int32 SizeX, const int32 SizeY)
#define VOXEL_COLOR_TEXTURE_KERNEL_ARGS \
	(OutR, OutG, OutB, OutA, Texels, PositionX, PositionY, bIsPositionXConstant, bIsPositionYConstant, Num, bSRGB, Scale, SizeX, SizeY)

#define VOXEL_KERNEL_LIST_VoxelTextureFunctionLibraryColor(KERNEL) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleNearest_Color, VOXEL_COLOR_TEXTURE_KERNEL_PARAMS, VOXEL_COLOR_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBilinear_Color, VOXEL_COLOR_TEXTURE_KERNEL_PARAMS, VOXEL_COLOR_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBicubic_Color, VOXEL_COLOR_TEXTURE_KERNEL_PARAMS, VOXEL_COLOR_TEXTURE_KERNEL_ARGS)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelTextureFunctionLibraryColor)

// The sRGB decoding curve at byte i / 255, in linear units: within one unit in the last place of the curve
// evaluated in double; entries 0 and 255 are exactly 0 and 1. Read-only data, exported with the colour kernels.
extern "C" const float VoxelTextureFunctionLibrary_sRGBToLinearTable[256];
