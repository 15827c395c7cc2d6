/*
 * Passes each renderer callback on, with its arguments unchanged, to a numbered hook on every
 * render singleton. Most overrides are plain loops; the ones around a view family also keep the
 * list of views being rendered. PreRenderViewFamily_RenderThread starts that list,
 * PreRenderView_RenderThread fills it, the base-pass callback walks it, and the two PostRender
 * callbacks wind it down. The hook numbers do not follow the order of the methods, so match them
 * by signature when adding one.
 */
#include "Singletons/VoxelSingletonSceneViewExtension.h"

#include "Singletons/VoxelRenderSingleton.h"

// The list of singletons is fixed here and not owned. FVoxelSingletonManager resets its pointer to
// this extension before it deletes them.
FVoxelSingletonSceneViewExtension::FVoxelSingletonSceneViewExtension(const FAutoRegister& AutoRegister, TArray<FVoxelRenderSingleton*> InRenderSingletons)
	: FSceneViewExtensionBase(AutoRegister)
	, RenderSingletons(MoveTemp(InRenderSingletons))
{
}

void FVoxelSingletonSceneViewExtension::SetupViewFamily(FSceneViewFamily& InViewFamily)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback0(InViewFamily);
	}
}

void FVoxelSingletonSceneViewExtension::SetupView(FSceneViewFamily& InViewFamily, FSceneView& InView)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback1(InViewFamily, InView);
	}
}

void FVoxelSingletonSceneViewExtension::SetupViewPoint(APlayerController* Player, FMinimalViewInfo& InViewInfo)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback2(Player, InViewInfo);
	}
}

void FVoxelSingletonSceneViewExtension::SetupViewProjectionMatrix(FSceneViewProjectionData& InOutProjectionData)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback3(InOutProjectionData);
	}
}

void FVoxelSingletonSceneViewExtension::BeginRenderViewFamily(FSceneViewFamily& InViewFamily)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback4(InViewFamily);
	}
}

// The state is renewed before the singletons are called, so a hook that asks for the views finds
// none left from an earlier family.
void FVoxelSingletonSceneViewExtension::PreRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
{
	Views.Reset();
	CurrentViewFamily = &InViewFamily;
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback6(GraphBuilder, InViewFamily);
	}
}

// Only views of the current family are recorded, yet the hook is called for any view. The view is
// added first, so the hook already finds it in the list.
void FVoxelSingletonSceneViewExtension::PreRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView)
{
	if (InView.Family == CurrentViewFamily)
	{
		Views.Add(&InView);
	}
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback7(GraphBuilder, InView);
	}
}

void FVoxelSingletonSceneViewExtension::PreInitViews_RenderThread(FRDGBuilder& GraphBuilder)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback8(GraphBuilder);
	}
}

// Calls go view by view: with two views and three singletons, all three see the first view before
// any sees the second, six calls in all. With no view recorded, no hook runs.
void FVoxelSingletonSceneViewExtension::PreRenderBasePass_RenderThread(FRDGBuilder& GraphBuilder, const bool bDepthBufferIsPopulated)
{
	// A copy: a singleton's hook may not change which views the loop visits.
	const TArray<FSceneView*> ViewsCopy = Views;
	for (FSceneView* View : ViewsCopy)
	{
		for (FVoxelRenderSingleton* Singleton : RenderSingletons)
		{
			Singleton->ExtensionCallback9(GraphBuilder, *View, bDepthBufferIsPopulated);
		}
	}
}

void FVoxelSingletonSceneViewExtension::PostRenderBasePassDeferred_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView, const FRenderTargetBindingSlots& RenderTargets, TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback10(GraphBuilder, InView, RenderTargets, SceneTextures);
	}
}

void FVoxelSingletonSceneViewExtension::PostRenderBasePassMobile_RenderThread(FRHICommandList& RHICmdList, FSceneView& InView)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback11(RHICmdList, InView);
	}
}

void FVoxelSingletonSceneViewExtension::PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback13(GraphBuilder, View, Inputs);
	}
}

void FVoxelSingletonSceneViewExtension::OnViewStateChanged_RenderThread(const uint32 ViewStateKey, FSceneViewStateInterface& ViewState, const bool bCreated)
{
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback21(ViewStateKey, ViewState, bCreated);
	}
}

void FVoxelSingletonSceneViewExtension::PostRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
{
	// From here until the next family starts, a view that has a family no longer matches and is
	// not recorded. The views themselves stay listed.
	CurrentViewFamily = nullptr;
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback16(GraphBuilder, InViewFamily);
	}
}

void FVoxelSingletonSceneViewExtension::PostRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView)
{
	// The list holds raw pointers, so a view leaves it once rendered; removing one that was not
	// recorded does nothing. The hook below no longer finds its own view in the list.
	Views.Remove(&InView);
	for (FVoxelRenderSingleton* Singleton : RenderSingletons)
	{
		Singleton->ExtensionCallback17(GraphBuilder, InView);
	}
}
