#pragma once

#include "CoreMinimal.h"
#include "SceneViewExtension.h"

class FVoxelRenderSingleton;

// Forwards the renderer's scene view extension callbacks to every render singleton, in the
// singleton manager's order. It records the views of the family being rendered so that the
// pre-base-pass callback, which has no view, reaches the singletons once per view.
// Views and the current family are touched on the render thread only.
class FVoxelSingletonSceneViewExtension : public FSceneViewExtensionBase
{
public:
	FVoxelSingletonSceneViewExtension(const FAutoRegister& AutoRegister, TArray<FVoxelRenderSingleton*> InRenderSingletons);

	void SetupViewFamily(FSceneViewFamily& InViewFamily) override;
	void SetupView(FSceneViewFamily& InViewFamily, FSceneView& InView) override;
	void SetupViewPoint(APlayerController* Player, FMinimalViewInfo& InViewInfo) override;
	void SetupViewProjectionMatrix(FSceneViewProjectionData& InOutProjectionData) override;
	void BeginRenderViewFamily(FSceneViewFamily& InViewFamily) override;
	void PreRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily) override;
	void PreRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView) override;
	void PreInitViews_RenderThread(FRDGBuilder& GraphBuilder) override;
	void PreRenderBasePass_RenderThread(FRDGBuilder& GraphBuilder, bool bDepthBufferIsPopulated) override;
	void PostRenderBasePassDeferred_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView, const FRenderTargetBindingSlots& RenderTargets, TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures) override;
	void PostRenderBasePassMobile_RenderThread(FRHICommandList& RHICmdList, FSceneView& InView) override;
	void PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) override;
	void PostRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily) override;
	void PostRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView) override;
	void OnViewStateChanged_RenderThread(uint32 ViewStateKey, FSceneViewStateInterface& ViewState, bool bCreated) override;

	// Render thread: the views recorded for the family being rendered.
	const TArray<FSceneView*>& GetViews_RenderThread() const
	{
		return Views;
	}

private:
	const TArray<FVoxelRenderSingleton*> RenderSingletons;
	TArray<FSceneView*> Views;
	const FSceneViewFamily* CurrentViewFamily = nullptr;
};
