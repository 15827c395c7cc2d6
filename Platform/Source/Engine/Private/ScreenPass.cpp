/*
 * Creates render targets that match an input texture and derives the numbers a shader needs to
 * convert between screen positions, pixels and UVs within a viewport rectangle.
 */
#include "ScreenPass.h"

FScreenPassRenderTarget FScreenPassRenderTarget::CreateFromInput(FRDGBuilder& GraphBuilder, const FScreenPassTexture& Input, const ERenderTargetLoadAction OutputLoadAction, const TCHAR* OutputName)
{
	if (!Input.Texture)
	{
		return FScreenPassRenderTarget();
	}
	// Takes over the whole description, so the input's view rectangle fits the new texture too.
	// The pixels are not copied.
	FRDGTextureRef Texture = GraphBuilder.CreateTexture(Input.Texture->Desc, OutputName);
	return FScreenPassRenderTarget(FScreenPassTexture(Texture, Input.ViewRect), OutputLoadAction);
}

FScreenPassTextureViewportParameters GetScreenPassTextureViewportParameters(const FScreenPassTextureViewport& InViewport)
{
	FScreenPassTextureViewportParameters Parameters;
	// Leaves the defaults in place and avoids dividing by a zero size below.
	if (InViewport.IsEmpty())
	{
		return Parameters;
	}
	const FVector2f Extent(float(InViewport.Extent.X), float(InViewport.Extent.Y));
	const FVector2f ViewportMin(float(InViewport.Rect.Min.X), float(InViewport.Rect.Min.Y));
	const FVector2f ViewportMax(float(InViewport.Rect.Max.X), float(InViewport.Rect.Max.Y));
	const FVector2f ViewportSize = ViewportMax - ViewportMin;
	const FVector2f ExtentInverse(1.0f / Extent.X, 1.0f / Extent.Y);

	Parameters.Extent = Extent;
	Parameters.ExtentInverse = ExtentInverse;
	// Screen positions run from -1 to 1 left to right and 1 to -1 top to bottom.
	Parameters.ScreenPosToViewportScale = FVector2f(0.5f * ViewportSize.X, -0.5f * ViewportSize.Y);
	// For a rectangle from (100, 50) to (300, 150), the scale is (100, -50) and the bias (200,
	// 100). Screen position (-1, 1) then lands on (100, 50), the top left corner.
	Parameters.ScreenPosToViewportBias = FVector2f(0.5f * ViewportSize.X + ViewportMin.X, 0.5f * ViewportSize.Y + ViewportMin.Y);
	Parameters.ViewportMin = ViewportMin;
	Parameters.ViewportMax = ViewportMax;
	Parameters.ViewportSize = ViewportSize;
	Parameters.ViewportSizeInverse = FVector2f(1.0f / ViewportSize.X, 1.0f / ViewportSize.Y);
	// UVs are relative to the full texture, not the rectangle: with an extent of 400 by 200, the
	// same rectangle runs from (0.25, 0.25) to (0.75, 0.75).
	Parameters.UVViewportMin = FVector2f(ViewportMin.X * ExtentInverse.X, ViewportMin.Y * ExtentInverse.Y);
	Parameters.UVViewportMax = FVector2f(ViewportMax.X * ExtentInverse.X, ViewportMax.Y * ExtentInverse.Y);
	Parameters.UVViewportSize = Parameters.UVViewportMax - Parameters.UVViewportMin;
	Parameters.UVViewportSizeInverse = FVector2f(1.0f / Parameters.UVViewportSize.X, 1.0f / Parameters.UVViewportSize.Y);
	// Bilinear taps stay half a texel inside the rectangle.
	Parameters.UVViewportBilinearMin = Parameters.UVViewportMin + FVector2f(0.5f * ExtentInverse.X, 0.5f * ExtentInverse.Y);
	// In that example half a texel is (0.00125, 0.0025), so the upper limit is (0.74875, 0.7475).
	// Sampling past it would blend in pixels from outside the rectangle.
	Parameters.UVViewportBilinearMax = Parameters.UVViewportMax - FVector2f(0.5f * ExtentInverse.X, 0.5f * ExtentInverse.Y);
	return Parameters;
}
