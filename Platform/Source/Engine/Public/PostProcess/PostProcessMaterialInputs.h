#pragma once

#include "CoreMinimal.h"
#include "SceneRenderTargetParameters.h"
#include "ScreenPass.h"

enum class EPostProcessMaterialInput : uint32
{
	SceneColor = 0,
	MAX,
};

// What a callback after a post-processing pass reads: the pass's result as the scene colour, the
// scene textures, and an output to render into when the renderer wants the result somewhere of its
// choosing (invalid otherwise; the callback then makes its own).
struct FPostProcessMaterialInputs
{
	FScreenPassTexture Textures[uint32(EPostProcessMaterialInput::MAX)];
	FScreenPassRenderTarget OverrideOutput;
	TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures = nullptr;

	void SetInput(EPostProcessMaterialInput Input, const FScreenPassTexture& Texture)
	{
		Textures[uint32(Input)] = Texture;
	}
	FScreenPassTexture GetInput(EPostProcessMaterialInput Input) const
	{
		return Textures[uint32(Input)];
	}
};
