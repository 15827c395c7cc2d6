#pragma once

#include "CoreMinimal.h"
#include "RenderGraphBuilder.h"
#include "SceneView.h"

// The scene's shader parameters (GPU scene, instance data) as the renderer binds them for a view.
// The stand-in keeps only what identifies them.
//
// 	TRDGUniformBufferRef<FSceneUniformParameters> Scene = GetSceneUniformBufferRef(GraphBuilder, View);
//
// Render thread.
struct FSceneUniformParameters
{
	const FSceneInterface* Scene = nullptr;
	uint32 FrameNumber = 0;
};

// The buffer lives as long as the graph.
inline TRDGUniformBufferRef<FSceneUniformParameters> GetSceneUniformBufferRef(FRDGBuilder& GraphBuilder, const FSceneView& View)
{
	FSceneUniformParameters* Parameters = GraphBuilder.AllocParameters<FSceneUniformParameters>();
	if (View.Family)
	{
		Parameters->Scene = View.Family->Scene;
		Parameters->FrameNumber = View.Family->FrameNumber;
	}
	return GraphBuilder.CreateUniformBuffer(Parameters);
}
