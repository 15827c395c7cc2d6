#pragma once

#include "CoreMinimal.h"
#include "RenderGraphBuilder.h"
#include "SceneRenderTargetParameters.h"

class FSceneView;

enum class ESceneTextureSetupMode : uint32
{
	None = 0,
	SceneColor = 1 << 0,
	SceneDepth = 1 << 1,
	GBufferB = 1 << 2,
	All = SceneColor | SceneDepth | GBufferB,
};
ENUM_CLASS_FLAGS(ESceneTextureSetupMode)

// The scene textures of the view's family (as the renderer set them for this frame) that the mode
// asks for, the others null, in a uniform buffer of the graph. Render thread.
TRDGUniformBufferRef<FSceneTextureUniformParameters> CreateSceneTextureUniformBuffer(FRDGBuilder& GraphBuilder, const FSceneView& View, ESceneTextureSetupMode SetupMode = ESceneTextureSetupMode::All);
