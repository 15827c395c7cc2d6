#pragma once

#include "CoreMinimal.h"
#include "Rendering/KavriPBDFluidRenderSettings.h"
#include "WorldSceneViewExtension.h"

class FKavriPBDGpuSolver;
class FViewInfo;
class UWorld;

// Draws the solver's fluid particles as a liquid surface over the lit scene of every full
// renderer view of its world, and hands each such view's global distance field to the solver for
// the fluid's collisions in the next step.
//
//   // game thread
//   TSharedRef<FKavriPBDFluidRenderer> Renderer = FSceneViewExtensions::NewExtension<FKavriPBDFluidRenderer>(World, Solver);
//   Renderer->SetSettings(Settings);                         // every tick
//   Renderer->bCaptureGlobalDistanceField = bCollideWithDistanceField;
//
// Before post-processing it splats every pool slot as a sprite into a private depth, colour and
// thickness set, linearises and blurs the depth and composites the fluid into the scene colour.
// Nothing is drawn until the solver has stepped once. GameSettings and bCaptureGlobalDistanceField
// belong to the game thread, RenderSettings to the render thread; SetSettings carries a whole
// block across in the render command "KavriPBDFluidRenderSettings", which also keeps the renderer
// alive until it ran. The solver is touched on the render thread only.
class FKavriPBDFluidRenderer : public FWorldSceneViewExtension, public TSharedFromThis<FKavriPBDFluidRenderer, ESPMode::ThreadSafe>
{
public:
	// Every fluid colour is white until the first settings arrive.
	FKavriPBDFluidRenderer(const FAutoRegister& AutoRegister, UWorld* InWorld, const TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>& InSolver);
	~FKavriPBDFluidRenderer() override;

	// Game thread: takes the block now and on the render thread at its next command.
	void SetSettings(const FKavriPBDFluidRenderSettings& Settings);

	// Game thread: the view renders this world, there is a solver, and drawing or capture is on.
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override;
	// Render thread: the distance-field capture of a full renderer view, after its base pass.
	void PostRenderBasePassDeferred_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView, const FRenderTargetBindingSlots& RenderTargets,
		TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures) override;
	// Render thread: records the fluid passes of the view, or nothing when a condition is unmet.
	void PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) override;

	// The rectangle of the scene colour the fluid covers: the view's unconstrained rectangle when
	// it lies inside a texture of that extent, otherwise the whole texture.
	static FIntRect GetFluidViewRect(const FIntRect& UnconstrainedViewRect, const FIntPoint& SceneColorExtent);

	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
	FKavriPBDFluidRenderSettings GameSettings;
	FKavriPBDFluidRenderSettings RenderSettings;
	bool bCaptureGlobalDistanceField = true;

private:
	void AddFluidPasses(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef SceneColor, FRDGTextureRef SceneDepth, const FIntRect& FluidRect);
};
