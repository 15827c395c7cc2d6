#pragma once

#include "CoreMinimal.h"
#include "Math/IntRect.h"
#include "RenderGraphBuilder.h"
#include "RHIStaticStates.h"

// Textures of screen passes with the rectangle of them a view covers, and the viewport values a
// shader maps its screen positions with.
//
// 	const FScreenPassTexture SceneColor(SceneColorTexture, View.UnscaledViewRect);
// 	FScreenPassRenderTarget Output = FScreenPassRenderTarget::CreateFromInput(GraphBuilder, SceneColor, ERenderTargetLoadAction::ENoAction, TEXT("Blurred"));
// 	Parameters->Output = GetScreenPassTextureViewportParameters(FScreenPassTextureViewport(SceneColor));
// 	Parameters->RenderTargets[0] = Output.GetRenderTargetBinding();
//
// Render thread, while a graph is recorded.
struct FScreenPassTexture
{
	FRDGTextureRef Texture = nullptr;
	FIntRect ViewRect;

	FScreenPassTexture() = default;
	explicit FScreenPassTexture(FRDGTextureRef InTexture)
		: Texture(InTexture)
		, ViewRect(InTexture ? FIntRect(FIntPoint(0, 0), InTexture->Desc.Extent) : FIntRect())
	{
	}
	FScreenPassTexture(FRDGTextureRef InTexture, const FIntRect& InViewRect)
		: Texture(InTexture)
		, ViewRect(InViewRect)
	{
	}

	// A texture and a rectangle with pixels in it.
	bool IsValid() const
	{
		return Texture != nullptr && !ViewRect.IsEmpty();
	}
};

struct FScreenPassRenderTarget : FScreenPassTexture
{
	ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;

	FScreenPassRenderTarget() = default;
	FScreenPassRenderTarget(const FScreenPassTexture& InTexture, ERenderTargetLoadAction InLoadAction)
		: FScreenPassTexture(InTexture)
		, LoadAction(InLoadAction)
	{
	}

	// A new texture of the input's description, covering the same rectangle.
	static FScreenPassRenderTarget CreateFromInput(FRDGBuilder& GraphBuilder, const FScreenPassTexture& Input, ERenderTargetLoadAction OutputLoadAction, const TCHAR* OutputName);

	FRenderTargetBinding GetRenderTargetBinding() const
	{
		return FRenderTargetBinding(Texture, LoadAction);
	}
};

// A texture's extent and the rectangle of it a pass reads or writes.
struct FScreenPassTextureViewport
{
	FIntPoint Extent = FIntPoint(0, 0);
	FIntRect Rect;

	FScreenPassTextureViewport() = default;
	explicit FScreenPassTextureViewport(const FScreenPassTexture& Texture)
		: Extent(Texture.Texture ? Texture.Texture->Desc.Extent : FIntPoint(0, 0))
		, Rect(Texture.ViewRect)
	{
	}

	bool IsEmpty() const
	{
		return Extent.X <= 0 || Extent.Y <= 0 || Rect.IsEmpty();
	}
};

struct FScreenPassTextureViewportParameters
{
	FVector2f Extent = FVector2f(0.f, 0.f);
	FVector2f ExtentInverse = FVector2f(0.f, 0.f);
	FVector2f ScreenPosToViewportScale = FVector2f(0.f, 0.f);
	FVector2f ScreenPosToViewportBias = FVector2f(0.f, 0.f);
	FVector2f ViewportMin = FVector2f(0.f, 0.f);
	FVector2f ViewportMax = FVector2f(0.f, 0.f);
	FVector2f ViewportSize = FVector2f(0.f, 0.f);
	FVector2f ViewportSizeInverse = FVector2f(0.f, 0.f);
	FVector2f UVViewportMin = FVector2f(0.f, 0.f);
	FVector2f UVViewportMax = FVector2f(0.f, 0.f);
	FVector2f UVViewportSize = FVector2f(0.f, 0.f);
	FVector2f UVViewportSizeInverse = FVector2f(0.f, 0.f);
	FVector2f UVViewportBilinearMin = FVector2f(0.f, 0.f);
	FVector2f UVViewportBilinearMax = FVector2f(0.f, 0.f);
};

// All zero for an empty viewport (no extent or no pixels in the rectangle).
FScreenPassTextureViewportParameters GetScreenPassTextureViewportParameters(const FScreenPassTextureViewport& InViewport);

struct FScreenPassTextureInput
{
	FScreenPassTextureViewportParameters Viewport;
	FRDGTextureRef Texture = nullptr;
	FRHISamplerState* Sampler = nullptr;
};
