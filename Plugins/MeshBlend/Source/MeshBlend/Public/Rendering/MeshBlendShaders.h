#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "RHIStaticStates.h"
#include "SceneRenderTargetParameters.h"
#include "SceneView.h"
#include "ScreenPass.h"
#include "ShaderPermutation.h"
#include "Substrate/Substrate.h"

// The tuning values of the blend, one per size class in Size and MinSize (x Small, y Medium,
// z Large, w Extra_Large). The layout is the shader's constant buffer: 48 bytes.
struct FMeshBlendGlobalData
{
	FVector4f Size = FVector4f(0.f, 0.f, 0.f, 0.f);
	FVector4f MinSize = FVector4f(0.f, 0.f, 0.f, 0.f);
	float SlopeFactor = 0.f;
	float NoiseFactor = 0.f;
	float Padding[2] = {0.f, 0.f};
};
static_assert(sizeof(FMeshBlendGlobalData) == 48, "The blend data is the shader's 48-byte constant buffer");

struct FMeshBlendShaderParameters
{
	FRDGTextureRef NoiseTexture = nullptr;
	FRHISamplerState* NoiseTextureSampler = nullptr;
	FMeshBlendGlobalData MeshBlend;
	TUniformBufferRef<FViewUniformShaderParameters> View;
	TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTexturesStruct = nullptr;
	// Not bound: the blend reads no Substrate data.
	TRDGUniformBufferRef<FSubstrateGlobalUniformParameters> SubstratePublic = nullptr;
	FScreenPassTextureViewportParameters PostProcessOutput;
	FScreenPassTextureInput PostProcessInput[1];
	FRenderTargetBindingSlots RenderTargets;
};

// The blend's full-screen pixel shader ("/Plugin/MeshBlend/MeshBlendPS.usf", "MeshBlendMainPS"),
// compiled in all 24 permutations of quality (1 to 4), visualize mode (0 to 2) and frame dither:
// id = (quality - 1) + 4 * (visualize + 3 * dither).
class FMeshBlendShaderPS : public FGlobalShader
{
	DECLARE_GLOBAL_SHADER(FMeshBlendShaderPS);

public:
	class FQuality : SHADER_PERMUTATION_RANGE_INT("MESH_BLEND_QUALITY", 1, 4);
	class FVisualize : SHADER_PERMUTATION_RANGE_INT("MESH_BLEND_VISUALIZE", 0, 3);
	class FDither : SHADER_PERMUTATION_BOOL("MESH_BLEND_DITHER");
	using FPermutationDomain = TShaderPermutationDomain<FQuality, FVisualize, FDither>;
	using FParameters = FMeshBlendShaderParameters;

	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return true;
	}

	// The permutation the console variables select (their render-thread values).
	static FPermutationDomain GetPermutationFromConsoleVariables();
	static FMeshBlendGlobalData GetGlobalDataFromConsoleVariables();
};
