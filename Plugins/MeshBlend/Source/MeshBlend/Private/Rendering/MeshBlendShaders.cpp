/*
 * Registers the mesh blend pixel shader and turns console variables into its two inputs: the
 * permutation that selects a compiled variant, and the global data of sizes and factors. Both
 * getters read render-thread values, so call them on that thread.
 */
#include "Rendering/MeshBlendShaders.h"

#include "Rendering/MeshBlendConsoleVariables.h"

IMPLEMENT_GLOBAL_SHADER(FMeshBlendShaderPS, "/Plugin/MeshBlend/MeshBlendPS.usf", "MeshBlendMainPS", SF_Pixel);

FMeshBlendShaderPS::FPermutationDomain FMeshBlendShaderPS::GetPermutationFromConsoleVariables()
{
	FPermutationDomain Permutation;
	// Clamped because a permutation dimension accepts only its declared values; a console entry of
	// 9 becomes 4.
	Permutation.Set<FQuality>(FMath::Clamp(MeshBlendCVars::Quality.GetValueOnRenderThread(), 1, 4));
	Permutation.Set<FVisualize>(FMath::Clamp(MeshBlendCVars::Visualize.GetValueOnRenderThread(), 0, 2));
	Permutation.Set<FDither>(MeshBlendCVars::FrameDither.GetValueOnRenderThread() > 0);
	return Permutation;
}

FMeshBlendGlobalData FMeshBlendShaderPS::GetGlobalDataFromConsoleVariables()
{
	FMeshBlendGlobalData Data;
	// X to W run from small to extra large, here and in MinSize, so one component index serves
	// both.
	Data.Size = FVector4f(MeshBlendCVars::SmallSize.GetValueOnRenderThread(), MeshBlendCVars::MediumSize.GetValueOnRenderThread(),
		MeshBlendCVars::LargeSize.GetValueOnRenderThread(), MeshBlendCVars::ExtraLargeSize.GetValueOnRenderThread());
	Data.MinSize = FVector4f(MeshBlendCVars::SmallMinSize.GetValueOnRenderThread(), MeshBlendCVars::MediumMinSize.GetValueOnRenderThread(),
		MeshBlendCVars::LargeMinSize.GetValueOnRenderThread(), MeshBlendCVars::ExtraLargeMinSize.GetValueOnRenderThread());
	// Unlike the sizes, which pass through unclamped, the factors are bounded: a slope of 0.5
	// becomes 1.
	Data.SlopeFactor = FMath::Clamp(MeshBlendCVars::SlopeFactor.GetValueOnRenderThread(), 1.0f, 100.0f);
	Data.NoiseFactor = FMath::Clamp(MeshBlendCVars::NoiseFactor.GetValueOnRenderThread(), 0.0f, 1.0f);
	return Data;
}
