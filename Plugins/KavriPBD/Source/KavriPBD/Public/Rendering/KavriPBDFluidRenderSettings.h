#pragma once

#include "CoreMinimal.h"

// How the screen-space fluid is drawn: a plain value block, copied whole from the game thread to
// the render thread (FKavriPBDFluidRenderer::SetSettings), so neither side ever sees half of one.
struct FKavriPBDFluidRenderSettings
{
	static constexpr int32 NumFluidColors = 8;
	static constexpr int32 MaxBlurIterations = 8;

	bool bEnabled = false;
	// Each iteration is a horizontal and a vertical pass; at most MaxBlurIterations are run.
	int32 BlurIterations = 3;
	// Multiplies the solver's particle radius to give the sprite radius.
	float RadiusScale = 1.6f;
	float ThicknessScale = 1.f;
	float Absorption = 0.08f;
	float RefractionStrength = 0.03f;
	float SpecularStrength = 0.6f;
	// Indexed by EKavriPBDFluidType.
	FVector4f FluidColors[NumFluidColors] = {
		FVector4f(0.f, 0.f, 0.f, 1.f), FVector4f(0.f, 0.f, 0.f, 1.f), FVector4f(0.f, 0.f, 0.f, 1.f), FVector4f(0.f, 0.f, 0.f, 1.f),
		FVector4f(0.f, 0.f, 0.f, 1.f), FVector4f(0.f, 0.f, 0.f, 1.f), FVector4f(0.f, 0.f, 0.f, 1.f), FVector4f(0.f, 0.f, 0.f, 1.f)};

	// The blur iterations that run: BlurIterations clamped to 0 to MaxBlurIterations.
	int32 GetNumBlurIterations() const
	{
		return FMath::Clamp(BlurIterations, 0, MaxBlurIterations);
	}
};
