/*
 * Keeps a render target's texture in line with its size and format. Resizing goes through
 * UpdateResource, while UpdateResourceImmediate reuses a texture that still fits and clears it on
 * request. GetFormat settles the format for both paths, with OverrideFormat winning over
 * RenderTargetFormat.
 */
#include "Engine/TextureRenderTarget2D.h"

#include "RenderingThread.h"

#include <cstring>

EPixelFormat GetPixelFormatFromRenderTargetFormat(const ETextureRenderTargetFormat Format)
{
	switch (Format)
	{
	case RTF_R8: return PF_G8;
	case RTF_RG8: return PF_R8G8;
	case RTF_RGBA8: return PF_B8G8R8A8;
	// Shares its pixel format with RTF_RGBA8, so the pixel format alone cannot tell the two apart.
	case RTF_RGBA8_SRGB: return PF_B8G8R8A8;
	case RTF_R16f: return PF_R16F;
	case RTF_RG16f: return PF_G16R16F;
	case RTF_RGBA16f: return PF_FloatRGBA;
	case RTF_R32f: return PF_R32_FLOAT;
	case RTF_RG32f: return PF_G32R32F;
	case RTF_RGBA32f: return PF_A32B32G32R32F;
	case RTF_RGB10A2: return PF_A2B10G10R10;
	default: return PF_Unknown;
	}
}

EPixelFormat UTextureRenderTarget2D::GetFormat() const
{
	if (OverrideFormat != PF_Unknown)
	{
		return OverrideFormat;
	}
	return GetPixelFormatFromRenderTargetFormat(RenderTargetFormat);
}

void UTextureRenderTarget2D::InitAutoFormat(const int32 InSizeX, const int32 InSizeY)
{
	SizeX = InSizeX;
	SizeY = InSizeY;
	UpdateResourceImmediate(true);
}

void UTextureRenderTarget2D::ResizeTarget(const int32 NewSizeX, const int32 NewSizeY)
{
	// An unchanged size keeps the texture and its contents; a new size replaces both.
	if (NewSizeX != SizeX || NewSizeY != SizeY)
	{
		SizeX = NewSizeX;
		SizeY = NewSizeY;
		UpdateResource();
	}
}

void UTextureRenderTarget2D::UpdateResourceImmediate(const bool bClearRenderTarget)
{
	FTextureResource* Resource = GetResource();
	const FRHITexture* Texture = Resource ? Resource->GetTexture2DRHI() : nullptr;
	// Comparing with the texture itself also catches a size or format field changed since it was
	// made.
	if (!Texture || Texture->GetSizeX() != SizeX || Texture->GetSizeY() != SizeY || Texture->GetFormat() != GetFormat())
	{
		// A new texture is zero-filled.
		UpdateResource();
		return;
	}
	if (bClearRenderTarget)
	{
		// The clear is queued, so render commands issued earlier still see the old contents.
		ENQUEUE_RENDER_COMMAND(FClearRenderTarget)([TextureRHI = Resource->TextureRHI](FRHICommandListImmediate&)
		{
			std::memset(TextureRHI->GetData(), 0, size_t(TextureRHI->GetNumBytes()));
		});
	}
}

FTextureRHIRef UTextureRenderTarget2D::CreateRHITexture() const
{
	return RHICreateTexture2D(SizeX, SizeY, GetFormat(), *GetName());
}
