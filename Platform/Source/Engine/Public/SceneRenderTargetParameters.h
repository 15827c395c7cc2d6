#pragma once

#include "RenderGraphResources.h"

// The scene's textures as passes after the base pass see them; GBufferBTexture may be null.
struct FSceneTextureUniformParameters
{
	FRDGTextureRef SceneColorTexture = nullptr;
	FRDGTextureRef SceneDepthTexture = nullptr;
	FRDGTextureRef GBufferBTexture = nullptr;
};

// What the post-processing chain starts from.
struct FPostProcessingInputs
{
	TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures = nullptr;
};
