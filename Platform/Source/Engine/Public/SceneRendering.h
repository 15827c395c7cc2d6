#pragma once

#include "SceneViewExtension.h"

// The textures a family is rendered into; GBufferB may be null.
struct FSceneTextures
{
	FRDGTextureRef Color = nullptr;
	FRDGTextureRef Depth = nullptr;
	FRDGTextureRef GBufferB = nullptr;
};

// What the renderer does for the scene view extensions when it renders a family. Nothing draws
// geometry here; the passes extensions add are recorded in the graph.
//
// 	FSceneRenderer::SetupViewFamily(Family);                                  // game thread
// 	ENQUEUE_RENDER_COMMAND(Render)([&](FRHICommandListImmediate& RHICmdList)
// 	{
// 		FRDGBuilder GraphBuilder(RHICmdList);
// 		FSceneRenderer::Render_RenderThread(GraphBuilder, Family, SceneTextures);
// 		GraphBuilder.Execute();
// 	});
//
// Order of the render-thread callbacks: 6; 7 for each view; 8; 9; 10 for each view; 13 for each
// view; for each view the post-processing passes in order, each asking every extension to
// subscribe (14) and then running the subscribed callbacks in turn, each reading the previous
// one's result as scene colour (starting from the scene colour over the view's rectangle); 17 for
// each view; 16. Each callback runs for every active extension in priority order. The family's
// scene texture uniform buffer is set for the frame before callback 6.
// With the null renderer (GUsingNullRHI) nothing is rendered and no callback runs.
class FSceneRenderer
{
public:
	// Game thread: callbacks 0, then 1 for each view, then 4.
	static void SetupViewFamily(FSceneViewFamily& ViewFamily);
	static void Render_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& ViewFamily, const FSceneTextures& SceneTextures);
};
