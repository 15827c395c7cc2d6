/*
 * Logs each hook that a scene view extension passes on to a render singleton, then compares the
 * log with the expected sequence. The fixture builds the singleton, a manager that takes it over
 * and, through one core tick, the extension. A family then goes through the renderer, or a test
 * calls the extension directly to choose its own order of begin and end. Hooks can run on the
 * render thread, so the log is read after a flush whenever render commands were queued.
 */
#include "Containers/Ticker.h"
#include "Engine/World.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "SceneInterface.h"
#include "SceneRendering.h"
#include "Singletons/VoxelRenderSingleton.h"
#include "Singletons/VoxelSingletonManager.h"
#include "Singletons/VoxelSingletonSceneViewExtension.h"

#include <gtest/gtest.h>

namespace
{
	// Records each hook as "<number>" or "<number>:<view index>".
	class FHookSingleton : public FVoxelRenderSingleton
	{
	public:
		// Must be set before the first hook arrives, because both Add overloads write through it
		// unchecked.
		TArray<FString>* Events = nullptr;
		// A view's position here is the number logged after the colon; a view that is not listed
		// is logged as -1.
		TArray<const FSceneView*> KnownViews;

		FString ViewName(const FSceneView& View) const
		{
			return FString::Printf(TEXT("%d"), KnownViews.Find(&View));
		}
		void Add(const int32 Hook)
		{
			Events->Add(FString::Printf(TEXT("%d"), Hook));
		}
		void Add(const int32 Hook, const FSceneView& View)
		{
			Events->Add(FString::Printf(TEXT("%d:"), Hook) + ViewName(View));
		}

		void ExtensionCallback0(FSceneViewFamily&) override { Add(0); }
		void ExtensionCallback1(FSceneViewFamily&, FSceneView& View) override { Add(1, View); }
		void ExtensionCallback4(FSceneViewFamily&) override { Add(4); }
		void ExtensionCallback6(FRDGBuilder&, FSceneViewFamily&) override { Add(6); }
		void ExtensionCallback7(FRDGBuilder&, FSceneView& View) override { Add(7, View); }
		void ExtensionCallback8(FRDGBuilder&) override { Add(8); }
		void ExtensionCallback9(FRDGBuilder&, FSceneView& View, const bool bDepth) override
		{
			Add(9, View);
			EXPECT_TRUE(bDepth);
		}
		void ExtensionCallback10(FRDGBuilder&, FSceneView& View, const FRenderTargetBindingSlots&, TRDGUniformBufferRef<FSceneTextureUniformParameters>) override { Add(10, View); }
		void ExtensionCallback13(FRDGBuilder&, const FSceneView& View, const FPostProcessingInputs&) override { Add(13, View); }
		void ExtensionCallback16(FRDGBuilder&, FSceneViewFamily&) override { Add(16); }
		void ExtensionCallback17(FRDGBuilder&, FSceneView& View) override { Add(17, View); }
		void ExtensionCallback21(uint32, FSceneViewStateInterface&, bool) override { Add(21); }
	};

	class VoxelSceneViewExtensionTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// Has to be constructed before the manager, which takes over the singletons waiting at
			// that moment and deletes them with itself. TearDown therefore deletes the manager
			// alone.
			Singleton = new FHookSingleton();
			Singleton->Events = &Events;
			Manager = new FVoxelSingletonManager();
			EXPECT_FALSE(Manager->GetSceneViewExtension());
			// The extension is made at the first core tick.
			FTSTicker::GetCoreTicker().Tick(0.01f);
			ASSERT_TRUE(Manager->GetSceneViewExtension());
			SetRenderingEnabled(true);
		}
		void TearDown() override
		{
			SetRenderingEnabled(false);
			delete Manager;
		}

		void Render(FSceneViewFamily& Family)
		{
			FSceneRenderer::SetupViewFamily(Family);
			// The lambda holds Family by reference, so the flush below must finish before this
			// function returns. The same flush makes the log complete for the caller.
			ENQUEUE_RENDER_COMMAND(RenderFamily)([&](FRHICommandListImmediate& RHICmdList)
			{
				FRDGBuilder GraphBuilder(RHICmdList);
				FSceneRenderer::Render_RenderThread(GraphBuilder, Family, FSceneTextures());
				GraphBuilder.Execute();
			});
			FlushRenderingCommands();
		}

		TArray<FString> Events;
		FHookSingleton* Singleton = nullptr;
		FVoxelSingletonManager* Manager = nullptr;
	};
}

TEST_F(VoxelSceneViewExtensionTest, HooksRunInTheRenderersOrderAndNineOncePerRecordedView)
{
	FSceneInterface Scene(nullptr);
	FSceneViewFamily Family(&Scene);
	FSceneViewFamily OtherFamily(&Scene);
	FSceneView Views[3];
	Views[0].Family = &Family;
	Views[1].Family = &Family;
	// Rendered with the family but belonging to another: never recorded.
	Views[2].Family = &OtherFamily;
	Family.Views = {&Views[0], &Views[1], &Views[2]};
	Singleton->KnownViews = {&Views[0], &Views[1], &Views[2]};

	Render(Family);
	// Family hooks 0, 4, 6, 8 and 16 appear once. View hooks 1, 7, 10, 13 and 17 appear for all
	// three views, but 9 stops at view 1, because view 2 names OtherFamily as its family. Hook 16
	// closes the family, after the last 17.
	const TArray<FString> Expected = {
		TEXT("0"), TEXT("1:0"), TEXT("1:1"), TEXT("1:2"), TEXT("4"),
		TEXT("6"), TEXT("7:0"), TEXT("7:1"), TEXT("7:2"), TEXT("8"),
		TEXT("9:0"), TEXT("9:1"),
		TEXT("10:0"), TEXT("10:1"), TEXT("10:2"),
		TEXT("13:0"), TEXT("13:1"), TEXT("13:2"),
		TEXT("17:0"), TEXT("17:1"), TEXT("17:2"),
		TEXT("16"),
	};
	EXPECT_EQ(Events, Expected);
	// Every view ended with its callback 17.
	EXPECT_TRUE(Manager->GetSceneViewExtension()->GetViews_RenderThread().IsEmpty());

	// A view that ends early is no longer visited by callback 9.
	Events.Reset();
	FVoxelSingletonSceneViewExtension& Extension = *Manager->GetSceneViewExtension();
	// Calls the extension directly, since Render would not allow a view to end before the base
	// pass.
	ENQUEUE_RENDER_COMMAND(PartialFamily)([&](FRHICommandListImmediate& RHICmdList)
	{
		FRDGBuilder GraphBuilder(RHICmdList);
		Extension.PreRenderViewFamily_RenderThread(GraphBuilder, Family);
		Extension.PreRenderView_RenderThread(GraphBuilder, Views[0]);
		Extension.PreRenderView_RenderThread(GraphBuilder, Views[1]);
		// Views 0 and 1 are recorded at this point; ending view 0 leaves only view 1, so the base
		// pass below logs 9:1 and no 9:0.
		Extension.PostRenderView_RenderThread(GraphBuilder, Views[0]);
		Extension.PreRenderBasePass_RenderThread(GraphBuilder, true);
		Extension.PostRenderViewFamily_RenderThread(GraphBuilder, Family);
		// After the family ended a view is not recorded; the recorded ones stay until the next family starts.
		Extension.PreRenderView_RenderThread(GraphBuilder, Views[0]);
		// The late view 0 logged 7:0 but was not recorded, while view 1 never had its callback 17.
		// This second base pass therefore logs 9:1 again.
		Extension.PreRenderBasePass_RenderThread(GraphBuilder, true);
	});
	FlushRenderingCommands();
	EXPECT_EQ(Events, (TArray<FString>{TEXT("6"), TEXT("7:0"), TEXT("7:1"), TEXT("17:0"), TEXT("9:1"), TEXT("16"), TEXT("7:0"), TEXT("9:1")}));
}

TEST_F(VoxelSceneViewExtensionTest, UnforwardedCallbacksReachNoSingletonAndTheNullRendererCallsNothing)
{
	FVoxelSingletonSceneViewExtension& Extension = *Manager->GetSceneViewExtension();
	FSceneInterface Scene(nullptr);
	FSceneViewFamily Family(&Scene);
	FSceneView View;
	View.Family = &Family;
	FPostProcessingInputs Inputs;
	FAfterPassCallbackDelegateArray PassCallbacks;
	// The callbacks below run inline on the calling thread, so the log can be checked without a
	// flush.
	FRHICommandListImmediate& RHICmdList = FRHICommandListExecutor::GetImmediateCommandList();
	Extension.PreRenderViewFamilyCommandList_RenderThread(RHICmdList, Family);
	Extension.PrePostProcessPassCommandList_RenderThread(RHICmdList, View, Inputs);
	Extension.SubscribeToPostProcessingPass(EPostProcessingPass::Tonemap, View, PassCallbacks, true);
	Extension.PostRenderViewFamilyCommandList_RenderThread(RHICmdList, Family);
	EXPECT_TRUE(Events.IsEmpty());
	// The activity queries keep their defaults.
	EXPECT_EQ(Extension.GetPriority(), 0);
	EXPECT_TRUE(Extension.IsActiveThisFrameInContext(FSceneViewExtensionContext(&Scene)));

	// The family now has a view and takes the same path as in the first test, so an empty log
	// comes from rendering being off and not from an empty family.
	Family.Views.Add(&View);
	SetRenderingEnabled(false);
	Render(Family);
	EXPECT_TRUE(Events.IsEmpty());
}
