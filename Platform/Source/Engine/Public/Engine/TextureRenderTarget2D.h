#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/Texture2D.h"
#include "TextureRenderTarget2D.generated.h"

// A 2D texture that render code writes into. Its size and format are properties; the render
// resource is (re)made by UpdateResourceImmediate, a CPU texture the render thread reads and writes.
//
//	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
//	Target->RenderTargetFormat = RTF_RGBA16f;
//	Target->InitAutoFormat(256, 256);   // sets the size and makes the resource
//	ENQUEUE_RENDER_COMMAND(FWrite)([Resource = Target->GameThread_GetRenderTargetResource()](FRHICommandListImmediate&) { ... });
//
// Game thread for the object; the resource's texture is touched on the render thread only.
UENUM(BlueprintType)
enum ETextureRenderTargetFormat : int
{
	RTF_R8,
	RTF_RG8,
	RTF_RGBA8,
	RTF_RGBA8_SRGB,
	RTF_R16f,
	RTF_RG16f,
	RTF_RGBA16f,
	RTF_R32f,
	RTF_RG32f,
	RTF_RGBA32f,
	RTF_RGB10A2,
};

// The number of render-target formats the format table covers.
constexpr int32 NumTextureRenderTargetFormats = RTF_RGB10A2 + 1;

// The pixel format a render target of that format is made in; PF_Unknown outside the table.
EPixelFormat GetPixelFormatFromRenderTargetFormat(ETextureRenderTargetFormat Format);

// The render target's resource is its texture resource.
using FTextureRenderTargetResource = FTextureResource;

UCLASS(BlueprintType)
class UTextureRenderTarget2D : public UTexture
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TextureRenderTarget2D")
	int32 SizeX = 1;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TextureRenderTarget2D")
	int32 SizeY = 1;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TextureRenderTarget2D")
	TEnumAsByte<ETextureRenderTargetFormat> RenderTargetFormat = RTF_RGBA16f;

	// When set (anything but PF_Unknown), the resource is made in this format instead.
	EPixelFormat OverrideFormat = PF_Unknown;

	// The pixel format the resource is made in.
	EPixelFormat GetFormat() const;

	// Sets the size and makes the resource.
	void InitAutoFormat(int32 InSizeX, int32 InSizeY);
	// A new size: the resource is made again, its content cleared.
	void ResizeTarget(int32 NewSizeX, int32 NewSizeY);
	// Makes the resource when it is missing or no longer matches the size or format; else keeps
	// it, zeroing its texels when asked to (on the render thread, after what was enqueued before).
	void UpdateResourceImmediate(bool bClearRenderTarget = true);
	// Null before the first update, or when the size or format cannot make a texture.
	FTextureRenderTargetResource* GameThread_GetRenderTargetResource() const
	{
		return GetResource();
	}

protected:
	virtual FTextureRHIRef CreateRHITexture() const override;
};
