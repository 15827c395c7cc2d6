/*
 * Takes the registered view extensions through a frame, first in SetupViewFamily on the game
 * thread and then in Render_RenderThread. Both gather the active extensions anew, highest priority
 * first, and both do nothing under the null RHI. The render step wraps the scene textures in a
 * uniform buffer, publishes it on the view family and calls the hooks in a fixed order from
 * pre-render to post-render. In between, post-processing callbacks pass the scene colour from one
 * to the next.
 */
#include "SceneRendering.h"

#include "RHIGlobals.h"

void FSceneRenderer::SetupViewFamily(FSceneViewFamily& ViewFamily)
{
	check(IsInGameThread());
	if (GUsingNullRHI.load())
	{
		return;
	}
	const TArray<TSharedRef<ISceneViewExtension>> Extensions = FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext(ViewFamily.Scene));
	for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
	{
		Extension->SetupViewFamily(ViewFamily);
	}
	// Family setup has finished for every extension before the first view is set up, and all views
	// are set up before BeginRenderViewFamily.
	for (const FSceneView* View : ViewFamily.Views)
	{
		for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
		{
			// The family stores its views as const, but this hook may change them.
			Extension->SetupView(ViewFamily, const_cast<FSceneView&>(*View));
		}
	}
	for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
	{
		Extension->BeginRenderViewFamily(ViewFamily);
	}
}

void FSceneRenderer::Render_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& ViewFamily, const FSceneTextures& SceneTextures)
{
	if (GUsingNullRHI.load())
	{
		return;
	}
	// Gathered again instead of reusing the game thread's list, so an extension's activity may
	// differ between the two steps. The strong references keep the extensions alive until this
	// method ends.
	const TArray<TSharedRef<ISceneViewExtension>> Extensions = FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext(ViewFamily.Scene));
	// Goes view by view, so all extensions handle one view before the next view begins.
	const auto ForEachView = [&](const auto& Call)
	{
		for (const FSceneView* View : ViewFamily.Views)
		{
			for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
			{
				Call(*Extension, const_cast<FSceneView&>(*View));
			}
		}
	};

	FSceneTextureUniformParameters* TextureParameters = GraphBuilder.AllocParameters<FSceneTextureUniformParameters>();
	TextureParameters->SceneColorTexture = SceneTextures.Color;
	TextureParameters->SceneDepthTexture = SceneTextures.Depth;
	TextureParameters->GBufferBTexture = SceneTextures.GBufferB;
	const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextureBuffer = GraphBuilder.CreateUniformBuffer(TextureParameters);

	FRenderTargetBindingSlots BasePassTargets;
	// Load actions keep what the targets already contain, so an extension draws on top of it.
	BasePassTargets[0] = FRenderTargetBinding(SceneTextures.Color, ERenderTargetLoadAction::ELoad);
	// Slot 1 stays unbound when there is no GBufferB texture.
	if (SceneTextures.GBufferB)
	{
		BasePassTargets[1] = FRenderTargetBinding(SceneTextures.GBufferB, ERenderTargetLoadAction::ELoad);
	}
	BasePassTargets.DepthStencil = FDepthStencilBinding(SceneTextures.Depth, ERenderTargetLoadAction::ELoad, ERenderTargetLoadAction::ELoad, FExclusiveDepthStencil::DepthWrite_StencilWrite);

	FPostProcessingInputs PostProcessingInputs;
	PostProcessingInputs.SceneTextures = SceneTextureBuffer;
	// Must be set before the hooks run, because CreateSceneTextureUniformBuffer reads the textures
	// from here when an extension calls it.
	ViewFamily.SceneTexturesUniformBuffer = SceneTextureBuffer;

	for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
	{
		Extension->PreRenderViewFamily_RenderThread(GraphBuilder, ViewFamily);
	}
	ForEachView([&](ISceneViewExtension& Extension, FSceneView& View) { Extension.PreRenderView_RenderThread(GraphBuilder, View); });
	for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
	{
		Extension->PreInitViews_RenderThread(GraphBuilder);
	}
	for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
	{
		Extension->PreRenderBasePass_RenderThread(GraphBuilder, true);
	}
	ForEachView([&](ISceneViewExtension& Extension, FSceneView& View) { Extension.PostRenderBasePassDeferred_RenderThread(GraphBuilder, View, BasePassTargets, SceneTextureBuffer); });
	ForEachView([&](ISceneViewExtension& Extension, FSceneView& View) { Extension.PrePostProcessPass_RenderThread(GraphBuilder, View, PostProcessingInputs); });
	for (const FSceneView* View : ViewFamily.Views)
	{
		// Restarts from the shared scene colour for each view, limited to that view's rectangle.
		FScreenPassTexture SceneColor(SceneTextures.Color, View->UnscaledViewRect);
		for (uint32 Pass = 0; Pass < uint32(EPostProcessingPass::MAX); ++Pass)
		{
			// A fresh list per pass keeps callbacks subscribed to one pass from running again in
			// the next.
			FAfterPassCallbackDelegateArray Callbacks;
			for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
			{
				Extension->SubscribeToPostProcessingPass(EPostProcessingPass(Pass), *View, Callbacks, true);
			}
			for (FAfterPassCallbackDelegate& Callback : Callbacks)
			{
				FPostProcessMaterialInputs Inputs;
				Inputs.SetInput(EPostProcessMaterialInput::SceneColor, SceneColor);
				Inputs.SceneTextures = SceneTextureBuffer;
				if (Callback.IsBound())
				{
					// The returned texture becomes the input of the next callback, in this pass or
					// a later one. With callbacks A and B, B reads what A returned.
					SceneColor = Callback.Execute(GraphBuilder, *View, Inputs);
				}
			}
		}
	}
	ForEachView([&](ISceneViewExtension& Extension, FSceneView& View) { Extension.PostRenderView_RenderThread(GraphBuilder, View); });
	for (const TSharedRef<ISceneViewExtension>& Extension : Extensions)
	{
		Extension->PostRenderViewFamily_RenderThread(GraphBuilder, ViewFamily);
	}
}
