#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelTextureFunctionLibrary: one float per 2D position from a scalar texture of SizeX x SizeY
// texels (row-major, repeating endlessly on both axes), by nearest, bilinear or bicubic (Catmull-Rom) filtering.
//
//	VoxelTextureFunctionLibrary_SampleBilinear_uint8(Out, Texels, X, Y, bXIsOne, bYIsOne, Num, Scale, SizeX, SizeY);
//
// A position p maps to the texel coordinate p * (float(Size) / Scale); texel i sits at coordinate i (no half-texel
// shift). Integer texels are filtered as their raw values and the result divided by 255 or 65535 (a true division);
// float texels pass bit for bit. Nothing is clamped: bicubic overshoots. A NaN or infinite coordinate (every one
// when Scale is 0) gives NaN from the filtering kernels; nearest reads the texel that -2^31 wraps to. Every variant
// of nearest gives the same bits; bilinear and bicubic fuse their multiply-adds in the _avx2 and _avx512skx
// variants, and bicubic on power-of-two textures picks one of two evaluation orders per group of lanes, so its last
// bits can depend on the neighbouring positions. A size of 0 or less reads no texel and writes NaN everywhere.
// Only element 0 of a position array whose flag (bit 0) is set is read. OutValue must not alias an input; Num <= 0
// reads and writes nothing. Pure functions: any number of threads may call them at once.
#define VOXEL_TEXTURE_KERNEL_PARAMS(TexelType) \
	(float* OutValue, const TexelType* Data, const float* PositionX, const float* PositionY, const bool bConstantPositionX, \
	const bool bConstantPositionY, const int32 Num, const float Scale, const int32 SizeX, const int32 SizeY)
#define VOXEL_TEXTURE_KERNEL_ARGS \
	(OutValue, Data, PositionX, PositionY, bConstantPositionX, bConstantPositionY, Num, Scale, SizeX, SizeY)

#define VOXEL_KERNEL_LIST_VoxelTextureFunctionLibrary(KERNEL) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleNearest_uint8, VOXEL_TEXTURE_KERNEL_PARAMS(uint8), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleNearest_uint16, VOXEL_TEXTURE_KERNEL_PARAMS(uint16), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleNearest_float, VOXEL_TEXTURE_KERNEL_PARAMS(float), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBilinear_uint8, VOXEL_TEXTURE_KERNEL_PARAMS(uint8), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBilinear_uint16, VOXEL_TEXTURE_KERNEL_PARAMS(uint16), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBilinear_float, VOXEL_TEXTURE_KERNEL_PARAMS(float), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBicubic_uint8, VOXEL_TEXTURE_KERNEL_PARAMS(uint8), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBicubic_uint16, VOXEL_TEXTURE_KERNEL_PARAMS(uint16), VOXEL_TEXTURE_KERNEL_ARGS) \
	KERNEL(void, VoxelTextureFunctionLibrary_SampleBicubic_float, VOXEL_TEXTURE_KERNEL_PARAMS(float), VOXEL_TEXTURE_KERNEL_ARGS)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelTextureFunctionLibrary)
