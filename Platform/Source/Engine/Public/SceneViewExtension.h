#pragma once

#include "CoreMinimal.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "RenderGraphBuilder.h"
#include "SceneRenderTargetParameters.h"
#include "SceneView.h"
#include "Templates/SharedPointer.h"

class APlayerController;
class FSceneViewStateInterface;

// What runs after a post-processing pass: it reads the pass's result and returns its own.
DECLARE_DELEGATE_RetVal_ThreeParams(FScreenPassTexture, FAfterPassCallbackDelegate, FRDGBuilder&, const FSceneView&, const FPostProcessMaterialInputs&);
class FAfterPassCallbackDelegateArray : public TArray<FAfterPassCallbackDelegate>
{
};

// Code outside the renderer joins the rendering of every view family through a scene view
// extension: the renderer calls its callbacks, numbered below in declaration order, at fixed
// points of a frame (see FSceneRenderer).
//
// 	class FMyExtension : public FSceneViewExtensionBase
// 	{
// 	public:
// 		using FSceneViewExtensionBase::FSceneViewExtensionBase;
// 		void PostRenderBasePassDeferred_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& View, ...) override { ... }
// 	};
// 	TSharedRef<FMyExtension> Extension = FSceneViewExtensions::NewExtension<FMyExtension>();
//
// Callbacks 0 to 4 run on the game thread while a family is set up, the others on the render thread.
// An extension stays registered while something holds a reference to it; the registry itself
// holds only a weak one.
enum class EPostProcessingPass : uint32
{
	MotionBlur,
	Tonemap,
	FXAA,
	VisualizeDepthOfField,
	MAX
};

struct FSceneViewExtensionContext
{
	const FSceneInterface* Scene = nullptr;

	FSceneViewExtensionContext() = default;
	explicit FSceneViewExtensionContext(const FSceneInterface* InScene)
		: Scene(InScene)
	{
	}
};

class ISceneViewExtension
{
public:
	virtual ~ISceneViewExtension() = default;

	/* 0 */ virtual void SetupViewFamily(FSceneViewFamily& InViewFamily) {}
	/* 1 */ virtual void SetupView(FSceneViewFamily& InViewFamily, FSceneView& InView) {}
	/* 2 */ virtual void SetupViewPoint(APlayerController* Player, FMinimalViewInfo& InViewInfo) {}
	/* 3 */ virtual void SetupViewProjectionMatrix(FSceneViewProjectionData& InOutProjectionData) {}
	/* 4 */ virtual void BeginRenderViewFamily(FSceneViewFamily& InViewFamily) {}
	/* 5 */ virtual void PreRenderViewFamilyCommandList_RenderThread(FRHICommandListImmediate& RHICmdList, FSceneViewFamily& InViewFamily) {}
	/* 6 */ virtual void PreRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily) {}
	/* 7 */ virtual void PreRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView) {}
	/* 8 */ virtual void PreInitViews_RenderThread(FRDGBuilder& GraphBuilder) {}
	/* 9 */ virtual void PreRenderBasePass_RenderThread(FRDGBuilder& GraphBuilder, bool bDepthBufferIsPopulated) {}
	/* 10 */ virtual void PostRenderBasePassDeferred_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView, const FRenderTargetBindingSlots& RenderTargets, TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures) {}
	/* 11 */ virtual void PostRenderBasePassMobile_RenderThread(FRHICommandList& RHICmdList, FSceneView& InView) {}
	/* 12 */ virtual void PrePostProcessPassCommandList_RenderThread(FRHICommandListImmediate& RHICmdList, const FSceneView& View, const FPostProcessingInputs& Inputs) {}
	/* 13 */ virtual void PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) {}
	/* 14 */ virtual void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled) {}
	/* 15 */ virtual void PostRenderViewFamilyCommandList_RenderThread(FRHICommandListImmediate& RHICmdList, FSceneViewFamily& InViewFamily) {}
	/* 16 */ virtual void PostRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily) {}
	/* 17 */ virtual void PostRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView) {}
	/* 18 */ virtual int32 GetPriority() const
	{
		return 0;
	}
	/* 19 */ virtual bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const
	{
		return true;
	}
	/* 20 */ virtual bool IsActiveThisFrameInContext(const FSceneViewExtensionContext& Context) const
	{
		return IsActiveThisFrame_Internal(Context);
	}
	/* 21 */ virtual void OnViewStateChanged_RenderThread(uint32 ViewStateKey, FSceneViewStateInterface& ViewState, bool bCreated) {}
};

// Only FSceneViewExtensions::NewExtension makes one, so every extension is registered.
struct FAutoRegister
{
private:
	FAutoRegister() = default;
	friend class FSceneViewExtensions;
};

class FSceneViewExtensionBase : public ISceneViewExtension
{
public:
	explicit FSceneViewExtensionBase(const FAutoRegister&)
	{
	}
};

class FSceneViewExtensions
{
public:
	// Game thread.
	template<typename ExtensionType, typename... ArgTypes>
	static TSharedRef<ExtensionType> NewExtension(ArgTypes&&... Args)
	{
		TSharedRef<ExtensionType> Extension = MakeShared<ExtensionType>(FAutoRegister(), std::forward<ArgTypes>(Args)...);
		RegisterExtension(Extension);
		return Extension;
	}

	// The live extensions active for Context, highest priority first (registration order among equals). Any thread.
	static TArray<TSharedRef<ISceneViewExtension>> GatherActiveExtensions(const FSceneViewExtensionContext& Context);

private:
	static void RegisterExtension(const TSharedRef<ISceneViewExtension>& Extension);
};
