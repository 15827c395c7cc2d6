#pragma once

#include "CoreTypes.h"

// The texel formats textures are made in. Block-compressed formats hold 4x4 texels per block.
enum EPixelFormat : uint8
{
	PF_Unknown,
	PF_A32B32G32R32F,
	PF_B8G8R8A8,
	PF_R8G8B8A8,
	PF_G8,
	PF_R8_UINT,
	PF_R16F,
	PF_R32_FLOAT,
	PF_R32_UINT,
	PF_R32G32_UINT,
	PF_R32G32B32A32_UINT,
	PF_FloatRGBA,
	PF_DXT1,
	PF_DXT5,
	// Depth as one 32-bit float per texel; the stencil is not kept.
	PF_DepthStencil,
	// The two-, four-channel and packed formats render targets are made in.
	PF_R8G8,
	PF_G16R16F,
	PF_G32R32F,
	PF_A2B10G10R10,
	// One 8-bit unsigned normalised channel.
	PF_R8,
	// One 16-bit unsigned normalised channel.
	PF_G16,
	// One 32-bit signed integer channel.
	PF_R32_SINT,
	PF_MAX,
};

struct FPixelFormatInfo
{
	const TCHAR* Name;
	int32 BlockSizeX;
	int32 BlockSizeY;
	int32 BlockBytes;
};

// Indexed by EPixelFormat. PF_Unknown has zero-sized blocks.
extern const FPixelFormatInfo GPixelFormats[PF_MAX];

// The texture filter a sampler reads a texture with.
enum TextureFilter : uint8
{
	TF_Nearest,
	TF_Bilinear,
	TF_Trilinear,
	TF_Default,
};
