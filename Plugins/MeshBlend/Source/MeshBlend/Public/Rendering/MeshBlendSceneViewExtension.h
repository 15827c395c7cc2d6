#pragma once

#include "CoreMinimal.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "SceneViewExtension.h"

class UTexture2D;

// Runs the blend pass after the first post-processing pass of every view, while
// "r.MeshBlend.Enable" is on and the view's platform supports it. The subscription and the pass
// are recorded on the render thread; NoiseTexture is set once, right after creation, and kept
// alive by the subsystem.
class MESHBLEND_API FMeshBlendSceneViewExtension : public FSceneViewExtensionBase
{
public:
	explicit FMeshBlendSceneViewExtension(const FAutoRegister& AutoRegister)
		: FSceneViewExtensionBase(AutoRegister)
	{
	}
	~FMeshBlendSceneViewExtension() override = default;

	void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled) override;

	static bool IsMeshBlendEnabledForView(const FSceneView& View);
	FScreenPassTexture RenderMeshBlend(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs);
	void AddMeshBlendPass(FRDGBuilder& GraphBuilder, const FSceneView& View, const FScreenPassTexture& SceneColor, const FScreenPassRenderTarget& Output,
		TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures);

	UTexture2D* NoiseTexture = nullptr;
};
