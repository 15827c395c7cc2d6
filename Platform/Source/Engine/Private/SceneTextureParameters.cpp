/*
 * Builds a scene texture uniform buffer for a view by picking the requested textures out of the
 * one stored on its family, which Render_RenderThread sets before it calls the extensions.
 */
#include "SceneTextureParameters.h"

#include "SceneView.h"

TRDGUniformBufferRef<FSceneTextureUniformParameters> CreateSceneTextureUniformBuffer(FRDGBuilder& GraphBuilder, const FSceneView& View, const ESceneTextureSetupMode SetupMode)
{
	FSceneTextureUniformParameters* Parameters = GraphBuilder.AllocParameters<FSceneTextureUniformParameters>();
	// A view without a family, or a family without a buffer, still gets a uniform buffer, only
	// with no textures copied into it.
	const FSceneTextureUniformParameters* FamilyTextures = View.Family && View.Family->SceneTexturesUniformBuffer ? View.Family->SceneTexturesUniformBuffer->GetParameters() : nullptr;
	if (FamilyTextures)
	{
		// Textures that were not asked for are set to null: a mode of SceneDepth alone passes on
		// depth and leaves out colour and GBufferB.
		Parameters->SceneColorTexture = EnumHasAnyFlags(SetupMode, ESceneTextureSetupMode::SceneColor) ? FamilyTextures->SceneColorTexture : nullptr;
		Parameters->SceneDepthTexture = EnumHasAnyFlags(SetupMode, ESceneTextureSetupMode::SceneDepth) ? FamilyTextures->SceneDepthTexture : nullptr;
		Parameters->GBufferBTexture = EnumHasAnyFlags(SetupMode, ESceneTextureSetupMode::GBufferB) ? FamilyTextures->GBufferBTexture : nullptr;
	}
	return GraphBuilder.CreateUniformBuffer(Parameters);
}
