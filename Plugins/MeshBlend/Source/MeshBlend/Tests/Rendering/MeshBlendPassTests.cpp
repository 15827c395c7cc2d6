/*
 * Checks the blend pass from console variables to recorded draw, without looking at pixels. The
 * shader tests compare permutation numbers, struct offsets and clamped tuning values; the fixture
 * tests record a 64 by 32 view into a render graph and inspect its passes, targets and parameters.
 * Bindings can be read before the graph executes, but draws are checked only afterwards. Console
 * variables are shared by the whole process, so values changed here are set again at the end, and
 * the permutation expected by the pass test depends on that.
 */
#include "CommonRenderResources.h"
#include "Rendering/MeshBlendConsoleVariables.h"
#include "Engine/Engine.h"
#include "Rendering/MeshBlendSceneViewExtension.h"
#include "Rendering/MeshBlendSubSystem.h"
#include "Rendering/MeshBlendShaders.h"
#include "RenderingThread.h"
#include "RHIGlobals.h"
#include "SceneRendering.h"
#include "TestSkips.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FMeshBlendPassTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			SetRenderingEnabled(true);
			// Render never hands this extension to the renderer, so a MeshBlend pass in its graph
			// shows that creating the extension was enough to register it.
			Extension = FSceneViewExtensions::NewExtension<FMeshBlendSceneViewExtension>();
			Family.Views.Add(&View);
			View.Family = &Family;
			View.UnscaledViewRect = FIntRect(0, 0, 64, 32);
		}
		void TearDown() override
		{
			// Tests switch blending off and may stop early on a failed assertion, so it is
			// switched on again here for the tests that follow.
			MeshBlendCVars::Enable->Set(true);
			SetRenderingEnabled(false);
		}

		// Renders the family through the renderer into a fresh graph and returns its passes' names.
		TArray<FString> Render(FRDGBuilder& GraphBuilder)
		{
			FSceneTextures Textures;
			Textures.Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_B8G8R8A8), TEXT("SceneColor"));
			Textures.Depth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_R32_FLOAT), TEXT("SceneDepth"));
			// This only records the passes; the caller runs Execute, so tests can look at the
			// graph in between.
			FSceneRenderer::Render_RenderThread(GraphBuilder, Family, Textures);
			TArray<FString> Names;
			for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
			{
				Names.Add(Pass->Name.Name);
			}
			return Names;
		}

		TSharedPtr<FMeshBlendSceneViewExtension> Extension;
		FSceneViewFamily Family;
		FSceneView View;
	};
}

TEST(MeshBlendShader, PermutationIdsFollowTheConsoleVariables)
{
	struct FCase
	{
		int32 Quality;
		int32 Visualize;
		int32 Dither;
		int32 Expected;
	};
	// After clamping, the expected ID is (Quality - 1) + 4 * Visualize, plus 12 when dither is on.
	// The defaults give 2 + 0 + 12 = 14; Visualize 5 counts as 2 and gives 2 + 8 + 12 = 22. Four
	// qualities, three visualize values and two dither states make the 24 permutations expected
	// below.
	const FCase Cases[] = {
		{3, 0, 1, 14}, // the defaults
		{0, 0, 1, 12}, // quality clamps to 1
		{7, 0, 1, 15}, // and to 4
		{3, 5, 1, 22}, // visualize clamps to 2
		{3, 0, 0, 2},  // no dither: 0 to 11
		{4, 2, 0, 11},
		{1, 0, 9, 12}, // any positive dither
	};
	IConsoleManager& Console = IConsoleManager::Get();
	for (const FCase& Case : Cases)
	{
		Console.FindConsoleVariable(TEXT("r.MeshBlend.Quality"))->Set(Case.Quality);
		Console.FindConsoleVariable(TEXT("r.MeshBlend.Visualize"))->Set(Case.Visualize);
		Console.FindConsoleVariable(TEXT("r.MeshBlend.FrameDither"))->Set(Case.Dither);
		EXPECT_EQ(FMeshBlendShaderPS::GetPermutationFromConsoleVariables().ToDimensionValueId(), Case.Expected) << Case.Quality << " " << Case.Visualize << " " << Case.Dither;
	}
	// The defaults go back in, since the pass test below expects permutation 14.
	Console.FindConsoleVariable(TEXT("r.MeshBlend.Quality"))->Set(3);
	Console.FindConsoleVariable(TEXT("r.MeshBlend.Visualize"))->Set(0);
	Console.FindConsoleVariable(TEXT("r.MeshBlend.FrameDither"))->Set(1);

	const FShaderType& Type = FMeshBlendShaderPS::GetStaticType();
	EXPECT_EQ(FString(Type.SourceFilename), TEXT("/Plugin/MeshBlend/MeshBlendPS.usf"));
	EXPECT_EQ(FString(Type.FunctionName), TEXT("MeshBlendMainPS"));
	EXPECT_EQ(Type.PermutationCount, 24);
	EXPECT_EQ(Type.CompiledPermutations.Num(), 24);
	// Size fills the first 16 bytes and MinSize the next 16, so the two factors follow at 32 and
	// 36. The shader reads the buffer by offset, so a moved member would feed it wrong values.
	EXPECT_EQ(offsetof(FMeshBlendGlobalData, MinSize), 16u);
	EXPECT_EQ(offsetof(FMeshBlendGlobalData, SlopeFactor), 32u);
	EXPECT_EQ(offsetof(FMeshBlendGlobalData, NoiseFactor), 36u);
}

TEST(MeshBlendShader, TuningValuesAreClamped)
{
	IConsoleManager& Console = IConsoleManager::Get();
	// Both values lie outside their ranges: noise 3 comes down to 1, and slope 0.2 comes up to 1.
	// The 500 set further down tests the upper slope limit of 100.
	Console.FindConsoleVariable(TEXT("r.MeshBlend.NoiseFactor"))->Set(3.0f);
	Console.FindConsoleVariable(TEXT("r.MeshBlend.SlopeFactor"))->Set(0.2f);
	FMeshBlendGlobalData Data = FMeshBlendShaderPS::GetGlobalDataFromConsoleVariables();
	EXPECT_EQ(Data.NoiseFactor, 1.0f);
	EXPECT_EQ(Data.SlopeFactor, 1.0f);
	Console.FindConsoleVariable(TEXT("r.MeshBlend.SlopeFactor"))->Set(500.0f);
	Data = FMeshBlendShaderPS::GetGlobalDataFromConsoleVariables();
	EXPECT_EQ(Data.SlopeFactor, 100.0f);
	EXPECT_EQ(Data.Size, FVector4f(6.0f, 10.0f, 20.0f, 30.0f));
	EXPECT_EQ(Data.MinSize, FVector4f(1.5f, 3.0f, 3.0f, 5.0f));
	Console.FindConsoleVariable(TEXT("r.MeshBlend.NoiseFactor"))->Set(0.5f);
	Console.FindConsoleVariable(TEXT("r.MeshBlend.SlopeFactor"))->Set(2.0f);
}

TEST_F(FMeshBlendPassTest, SubscribesOnlyToTheFirstPassWhileEnabled)
{
	for (uint32 Pass = 0; Pass < uint32(EPostProcessingPass::MAX); ++Pass)
	{
		FAfterPassCallbackDelegateArray Callbacks;
		// The last argument is false here and pass 0 still gets its callback, so subscribing does
		// not depend on that flag.
		Extension->SubscribeToPostProcessingPass(EPostProcessingPass(Pass), View, Callbacks, false);
		EXPECT_EQ(Callbacks.Num(), Pass == 0 ? 1 : 0) << Pass;
	}
	MeshBlendCVars::Enable->Set(false);
	FAfterPassCallbackDelegateArray Callbacks;
	Extension->SubscribeToPostProcessingPass(EPostProcessingPass(0), View, Callbacks, true);
	EXPECT_TRUE(Callbacks.IsEmpty());

	// Blending goes back on so that the feature level alone can explain the empty array that
	// follows.
	MeshBlendCVars::Enable->Set(true);
	View.FeatureLevel = ERHIFeatureLevel::ES3_1;
	Extension->SubscribeToPostProcessingPass(EPostProcessingPass(0), View, Callbacks, true);
	EXPECT_TRUE(Callbacks.IsEmpty()) << "mobile platforms keep no scene textures to blend with";
}

TEST_F(FMeshBlendPassTest, TheRendererRecordsTheNamedPassIntoANewTargetWithBlackNoise)
{
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	const TArray<FString> Names = Render(GraphBuilder);
	ASSERT_TRUE(Names.Contains(TEXT("MeshBlend")));
	const FRDGPass* Pass = nullptr;
	for (const TUniquePtr<FRDGPass>& Each : GraphBuilder.GetPasses())
	{
		// Keeps the last pass of that name; the assertion above guarantees that there is one, so
		// Pass is not null below.
		Pass = Each->Name.Name == TEXT("MeshBlend") ? Each.Get() : Pass;
	}
	const FMeshBlendShaderParameters* Parameters = Pass->GetParameters<FMeshBlendShaderParameters>();
	FRDGTextureRef Target = Pass->RenderTargets[0].GetTexture();
	ASSERT_NE(Target, nullptr);
	EXPECT_EQ(Target->Name, TEXT("MeshBlendRenderTarget"));
	EXPECT_EQ(Target->Desc.Extent, FIntPoint(64, 32));
	// The fixture sets no noise texture on the extension, so the pass falls back to the engine's
	// black one.
	EXPECT_EQ(Parameters->NoiseTexture->GetRHI(), GBlackTexture->TextureRHI.GetReference());
	EXPECT_EQ(Parameters->NoiseTexture->Name, TEXT("MeshBlend_NoiseTexture"));
	EXPECT_EQ(Parameters->PostProcessOutput.ViewportSize, FVector2f(64.f, 32.f));
	EXPECT_NE(Parameters->SceneTexturesStruct->GetParameters()->SceneDepthTexture, nullptr);

	GraphBuilder.Execute();
	// Draws are recorded when the pass runs, which is why this check waits for Execute. The graph
	// builder still owns the pass, so the pointer stays valid.
	ASSERT_EQ(Pass->Draws.Num(), 1);
	const FRHIDrawRecord& Draw = Pass->Draws[0];
	EXPECT_EQ(Draw.PipelineState.BoundShaderState.PixelShaderRHI->GetType(), &FMeshBlendShaderPS::GetStaticType());
	EXPECT_EQ(Draw.PipelineState.BoundShaderState.PixelShaderRHI->GetPermutationId(), 14);
	EXPECT_EQ(Draw.NumPrimitives, 1u);
	EXPECT_EQ(Draw.Viewport.MaxX, 64.f);
	EXPECT_EQ(Draw.Viewport.MaxZ, 1.f);
	EXPECT_EQ(Draw.StencilRef, 0u);
}

TEST_F(FMeshBlendPassTest, AValidOverrideOutputIsRenderedInto)
{
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	FRDGTextureRef Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_B8G8R8A8), TEXT("SceneColor"));
	FRDGTextureRef Override = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_B8G8R8A8), TEXT("Override"));
	FPostProcessMaterialInputs Inputs;
	Inputs.SetInput(EPostProcessMaterialInput::SceneColor, FScreenPassTexture(Color, View.UnscaledViewRect));
	Inputs.OverrideOutput = FScreenPassRenderTarget(FScreenPassTexture(Override, View.UnscaledViewRect), ERenderTargetLoadAction::ELoad);
	const FScreenPassTexture Result = Extension->RenderMeshBlend(GraphBuilder, View, Inputs);
	// The caller's texture comes back, its ELoad action is kept, and no MeshBlendRenderTarget is
	// created beside it.
	EXPECT_EQ(Result.Texture, Override);
	EXPECT_EQ(GraphBuilder.GetPasses().Last()->RenderTargets[0].LoadAction, ERenderTargetLoadAction::ELoad);
	EXPECT_EQ(GraphBuilder.FindTexture(TEXT("MeshBlendRenderTarget")), nullptr);

	// An empty rectangle is no output: a new target is made.
	Inputs.OverrideOutput.ViewRect = FIntRect();
	EXPECT_EQ(Extension->RenderMeshBlend(GraphBuilder, View, Inputs).Texture->Name, TEXT("MeshBlendRenderTarget"));
	GraphBuilder.Execute();
}

TEST_F(FMeshBlendPassTest, WithBlendingOffTheFrameHasNoPass)
{
	MeshBlendCVars::Enable->Set(false);
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	EXPECT_FALSE(Render(GraphBuilder).Contains(TEXT("MeshBlend")));
	GraphBuilder.Execute();
}

TEST(MeshBlendSubSystem, OwnsTheExtensionFromEngineStartToShutDownAndBindsNoNoiseWithoutTheAsset)
{
	// The content test loads the plug-in's noise texture, which then stays in this process.
	if (FindPackage(nullptr, TEXT("/MeshBlend/Materials/TilingNoise05")))
	{
		RunThisTestInAProcessOfItsOwn();
		return;
	}
	UEngine* Engine = NewObject<UEngine>();
	Engine->AddToRoot();
	Engine->bOpenGameWorldOnInit = false;
	Engine->Init();
	UMeshBlendSubSystem* SubSystem = Engine->GetEngineSubsystem<UMeshBlendSubSystem>();
	ASSERT_NE(SubSystem, nullptr);
	EXPECT_EQ(SubSystem->GetNoiseTexture(), nullptr);
	// This reference keeps the extension alive past PreExit, so the last check is about the
	// subsystem letting go of its own pointer, not about the object being destroyed.
	const TSharedPtr<FMeshBlendSceneViewExtension, ESPMode::ThreadSafe> Extension = SubSystem->GetViewExtension();
	ASSERT_TRUE(Extension.IsValid());
	EXPECT_EQ(Extension->NoiseTexture, nullptr);
	EXPECT_TRUE(FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext()).ContainsByPredicate(
		[&](const TSharedRef<ISceneViewExtension>& Each) { return &*Each == Extension.Get(); }));
	Engine->PreExit();
	EXPECT_FALSE(SubSystem->GetViewExtension().IsValid());
	Engine->RemoveFromRoot();
}
