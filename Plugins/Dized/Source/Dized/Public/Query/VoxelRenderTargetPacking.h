#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureRenderTarget2D.h"

// Packs four float channels into the texel bytes of a render-target format, texel i from element
// i of each channel (a channel of one element is broadcast to every texel). Pure; any thread.
//
//     const TArray<uint8> Bytes = FVoxelRenderTargetPacking::Pack(RTF_RGBA16f, Num, Heights, Zero, Zero, One);
//
// 8-bit channels hold clamp(floor(v * 255.999), 0, 255), NaN giving 0; RTF_RGBA8_SRGB encodes R, G
// and B with the linear-to-sRGB conversion (NaN as 0); half channels round to nearest even, NaN
// becoming 0x7E00 with its sign; 32-bit channels are the floats' bits. An unsupported format, a
// channel whose length is neither 1 nor the texel count, or more bytes than an array holds give an
// empty array.
namespace FVoxelRenderTargetPacking
{
	// 0 for the formats that are not packed (RTF_RGB10A2 and anything outside the table).
	int32 GetBytesPerTexel(ETextureRenderTargetFormat Format);

	TArray<uint8> Pack(
		ETextureRenderTargetFormat Format,
		int32 NumTexels,
		TConstArrayView<float> R,
		TConstArrayView<float> G,
		TConstArrayView<float> B,
		TConstArrayView<float> A);
}
