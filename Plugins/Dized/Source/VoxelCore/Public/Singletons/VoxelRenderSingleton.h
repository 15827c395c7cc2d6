#pragma once

// Singletons that take part in rendering: a subclass hears the render thread's frame boundaries
// and the scene view extension callbacks, on the threads the engine calls them on.

#include "CoreTypes.h"
#include "Singletons/VoxelSingleton.h"

class APlayerController;
class FRDGBuilder;
class FRHICommandList;
class FSceneView;
class FSceneViewFamily;
class FSceneViewStateInterface;
struct FMinimalViewInfo;
struct FPostProcessingInputs;
struct FRenderTargetBindingSlots;
struct FSceneTextureUniformParameters;
struct FSceneViewProjectionData;
template<typename ParameterStructType>
class TRDGUniformBuffer;

// A singleton that also hears the render thread's frame boundaries and the renderer's scene view
// extension callbacks. BeginFrame and EndFrame run on the render thread from the second rendered
// frame after start-up on. ExtensionCallbackN is called by callback N of the engine's scene view
// extension with its arguments unchanged, on the thread the engine calls it on (0 to 4: game
// thread; the others: render thread), once the singleton manager has made its extension (at the
// first engine tick). Callback 9 is called once per view recorded for the current family.
// Callbacks 5, 12, 14 and 15 are not forwarded.
class FVoxelRenderSingleton : public FVoxelSingleton
{
public:
	FVoxelRenderSingleton()
	{
		bIsRenderSingleton = true;
	}

	virtual void BeginFrame()
	{
	}
	virtual void EndFrame()
	{
	}

	virtual void ExtensionCallback0(FSceneViewFamily& InViewFamily)
	{
	}
	virtual void ExtensionCallback1(FSceneViewFamily& InViewFamily, FSceneView& InView)
	{
	}
	virtual void ExtensionCallback2(APlayerController* Player, FMinimalViewInfo& InViewInfo)
	{
	}
	virtual void ExtensionCallback3(FSceneViewProjectionData& InOutProjectionData)
	{
	}
	virtual void ExtensionCallback4(FSceneViewFamily& InViewFamily)
	{
	}
	virtual void ExtensionCallback6(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
	{
	}
	virtual void ExtensionCallback7(FRDGBuilder& GraphBuilder, FSceneView& InView)
	{
	}
	virtual void ExtensionCallback8(FRDGBuilder& GraphBuilder)
	{
	}
	// Once per recorded view: the builder, the view, the depth-populated flag.
	virtual void ExtensionCallback9(FRDGBuilder& GraphBuilder, FSceneView& InView, bool bDepthBufferIsPopulated)
	{
	}
	// After the deferred base pass; the debug drawer draws from here.
	virtual void ExtensionCallback10(FRDGBuilder& GraphBuilder, FSceneView& InView, const FRenderTargetBindingSlots& RenderTargets, TRDGUniformBuffer<FSceneTextureUniformParameters>* SceneTextures)
	{
	}
	virtual void ExtensionCallback11(FRHICommandList& RHICmdList, FSceneView& InView)
	{
	}
	virtual void ExtensionCallback13(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
	{
	}
	virtual void ExtensionCallback21(uint32 ViewStateKey, FSceneViewStateInterface& ViewState, bool bCreated)
	{
	}
	virtual void ExtensionCallback16(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
	{
	}
	virtual void ExtensionCallback17(FRDGBuilder& GraphBuilder, FSceneView& InView)
	{
	}
};
