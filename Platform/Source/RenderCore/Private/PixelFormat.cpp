/*
 * Describes each pixel format by name, block width, block height and bytes per block.
 */
#include "PixelFormat.h"

// Indexed by EPixelFormat, so rows must keep the enum's order. DXT1 packs 4x4 pixels into 8 bytes,
// half a byte per pixel.
const FPixelFormatInfo GPixelFormats[PF_MAX] = {
	{TEXT("Unknown"), 0, 0, 0},
	{TEXT("A32B32G32R32F"), 1, 1, 16},
	{TEXT("B8G8R8A8"), 1, 1, 4},
	{TEXT("R8G8B8A8"), 1, 1, 4},
	{TEXT("G8"), 1, 1, 1},
	{TEXT("R8_UINT"), 1, 1, 1},
	{TEXT("R16F"), 1, 1, 2},
	{TEXT("R32_FLOAT"), 1, 1, 4},
	{TEXT("R32_UINT"), 1, 1, 4},
	{TEXT("R32G32_UINT"), 1, 1, 8},
	{TEXT("R32G32B32A32_UINT"), 1, 1, 16},
	{TEXT("FloatRGBA"), 1, 1, 8},
	{TEXT("DXT1"), 4, 4, 8},
	{TEXT("DXT5"), 4, 4, 16},
	{TEXT("DepthStencil"), 1, 1, 4},
	{TEXT("R8G8"), 1, 1, 2},
	{TEXT("G16R16F"), 1, 1, 4},
	{TEXT("G32R32F"), 1, 1, 8},
	{TEXT("A2B10G10R10"), 1, 1, 4},
	{TEXT("R8"), 1, 1, 1},
};
