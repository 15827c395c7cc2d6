/*
 * Exercises the fluid renderer by recording its passes into a render graph and comparing pass
 * order, bound resources, pipeline states and shader parameters with expected values. The tests
 * usually change the solver, the settings or the view, call Render, and then look passes up by
 * name. Names and parameters can be read as soon as the passes are added, but draw records appear
 * only once the graph has executed. The last test differs: it starts a real rendering thread to
 * check how settings cross from the game thread and how long a renderer lives while its command
 * waits.
 */
#include "KavriPBDFluidRenderTestFixture.h"
#include "Rendering/KavriPBDFluidRenderShaders.h"
#include "RenderingThread.h"

#include <atomic>

namespace
{
	// Gives null for a missing pass as well as for one with no draw or several, so a non-null
	// result also proves that the pass drew exactly once. The pointer leads into the pass's own
	// Draws array and must not outlive the graph builder. Call it after Execute, since the draws
	// are recorded while the pass bodies run.
	const FRHIDrawRecord* GetOnlyDraw(const FRDGPass* Pass)
	{
		return Pass && Pass->Draws.Num() == 1 ? &Pass->Draws[0] : nullptr;
	}
}

TEST_F(FKavriPBDFluidRenderTest, ThePassesRunInOrderAndTheBlurEndsInLinearA)
{
	// The requested count is clamped to 0..8: 20 becomes 8, -4 becomes 0, and both bounds
	// themselves pass unchanged.
	const struct
	{
		int32 BlurIterations;
		int32 ExpectedIterations;
	} Cases[] = {{3, 3}, {20, 8}, {8, 8}, {1, 1}, {0, 0}, {-4, 0}};
	for (const auto& Case : Cases)
	{
		// Starting from the current game settings keeps drawing enabled and the colours set; only
		// the blur count differs. No rendering thread is running here, so Render sees the new
		// settings without a flush.
		FKavriPBDFluidRenderSettings Settings = Renderer->GameSettings;
		Settings.BlurIterations = Case.BlurIterations;
		Renderer->SetSettings(Settings);

		FRDGBuilder GraphBuilder(CmdList());
		Render(GraphBuilder);
		TArray<FString> Names;
		for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
		{
			// The scene colour copy is named by the graph utility and lacks the plugin prefix, so
			// it needs a test of its own. Passes with other names are left out of the comparison.
			if (Pass->Name.Name.StartsWith(TEXT("KavriPBD.Fluid")) || Pass->Name.Name.StartsWith(TEXT("CopyTexture")))
			{
				Names.Add(Pass->Name.Name);
			}
		}
		// The copy comes first because the composite writes to SceneColor and cannot sample the
		// same texture while doing so.
		TArray<FString> Expected = {TEXT("CopyTexture(SceneColor -> KavriPBD.SceneColorCopy)"), TEXT("KavriPBD.FluidSplatDepth"), TEXT("KavriPBD.FluidSplatThickness"),
			TEXT("KavriPBD.FluidLinearize")};
		// Each iteration is one horizontal and one vertical pass. With 3 iterations the list holds
		// 4 + 6 + 1 = 11 names; with 0 the composite directly follows the linearize pass.
		for (int32 Iteration = 0; Iteration < Case.ExpectedIterations; ++Iteration)
		{
			Expected.Add(TEXT("KavriPBD.FluidBlurX"));
			Expected.Add(TEXT("KavriPBD.FluidBlurY"));
		}
		Expected.Add(TEXT("KavriPBD.FluidComposite"));
		EXPECT_EQ(Names, Expected) << Case.BlurIterations;

		// The blur alternates between two textures: even passes read A and write B, odd passes
		// read B and write A. As passes come in pairs, the result ends in A for any count, and
		// with no blur A still holds what the linearize pass wrote. The composite can therefore
		// read A in every case.
		const TArray<const FRDGPass*> Blurs = FindPasses(GraphBuilder, TEXT("KavriPBD.FluidBlur"));
		for (int32 Index = 0; Index < Blurs.Num(); ++Index)
		{
			const FKavriPBDFluidComputeParameters* Blur = Blurs[Index]->GetParameters<FKavriPBDFluidComputeParameters>();
			const bool bAcross = Index % 2 == 0;
			EXPECT_EQ(Blur->BlurDir, bAcross ? FIntPoint(1, 0) : FIntPoint(0, 1));
			EXPECT_EQ(Blur->LinearDepthIn->Name, bAcross ? TEXT("KavriPBD.FluidLinearA") : TEXT("KavriPBD.FluidLinearB"));
			EXPECT_EQ(Blur->LinearDepthOut->Texture->Name, bAcross ? TEXT("KavriPBD.FluidLinearB") : TEXT("KavriPBD.FluidLinearA"));
			// Blur and linearize share one parameter struct. Each leaves the input it does not use
			// null, so the graph sees no false dependency on it.
			EXPECT_EQ(Blur->FluidDepthTexture, nullptr);
			// 64 x 32 pixels in 8 x 4 groups means that one group covers 8 x 8 pixels.
			EXPECT_EQ(Blurs[Index]->GroupCount, FIntVector(8, 4, 1));
		}
		const FRDGPass* Linearize = FindPass(GraphBuilder, TEXT("KavriPBD.FluidLinearize"));
		ASSERT_NE(Linearize, nullptr);
		EXPECT_EQ(Linearize->GetParameters<FKavriPBDFluidComputeParameters>()->FluidDepthTexture->Name, TEXT("KavriPBD.FluidDepth"));
		EXPECT_EQ(Linearize->GetParameters<FKavriPBDFluidComputeParameters>()->LinearDepthOut->Texture->Name, TEXT("KavriPBD.FluidLinearA"));
		EXPECT_EQ(Linearize->GetParameters<FKavriPBDFluidComputeParameters>()->LinearDepthIn, nullptr);

		const FRDGPass* Composite = FindPass(GraphBuilder, TEXT("KavriPBD.FluidComposite"));
		ASSERT_NE(Composite, nullptr);
		const FKavriPBDFluidRenderParameters* Parameters = Composite->GetParameters<FKavriPBDFluidRenderParameters>();
		EXPECT_EQ(Parameters->LinearDepthTexture->Name, TEXT("KavriPBD.FluidLinearA"));
		EXPECT_EQ(Parameters->ThicknessTexture->Name, TEXT("KavriPBD.FluidThickness"));
		EXPECT_EQ(Parameters->FluidColorTexture->Name, TEXT("KavriPBD.FluidColor"));
		EXPECT_EQ(Parameters->SceneColorCopy->Name, TEXT("KavriPBD.SceneColorCopy"));
		GraphBuilder.Execute();
	}
}

TEST_F(FKavriPBDFluidRenderTest, TheSplatsAndTheCompositeRecordTheirStates)
{
	FRDGBuilder GraphBuilder(CmdList());
	Render(GraphBuilder);
	// Draw records are made by the pass bodies, which run during Execute, so the lookups below
	// must come after it.
	GraphBuilder.Execute();

	const FRDGPass* DepthPass = FindPass(GraphBuilder, TEXT("KavriPBD.FluidSplatDepth"));
	const FRDGPass* ThicknessPass = FindPass(GraphBuilder, TEXT("KavriPBD.FluidSplatThickness"));
	const FRDGPass* CompositePass = FindPass(GraphBuilder, TEXT("KavriPBD.FluidComposite"));
	const FRHIDrawRecord* DepthDraw = GetOnlyDraw(DepthPass);
	const FRHIDrawRecord* ThicknessDraw = GetOnlyDraw(ThicknessPass);
	const FRHIDrawRecord* CompositeDraw = GetOnlyDraw(CompositePass);
	// The states below are read through these pointers, so the test has to stop here if a pass is
	// missing or did not draw exactly once.
	ASSERT_TRUE(DepthDraw && ThicknessDraw && CompositeDraw);

	for (const FRHIDrawRecord* Splat : {DepthDraw, ThicknessDraw})
	{
		// Two triangles per pool slot, live or not, and nothing to fetch.
		EXPECT_EQ(Splat->IndexBuffer, nullptr);
		EXPECT_EQ(Splat->BaseVertexIndex, 0);
		EXPECT_EQ(Splat->NumPrimitives, 2u);
		// One instance per slot of the solver's pool of 1024, the same number the shader receives
		// as PoolSize.
		EXPECT_EQ(Splat->NumInstances, 1024u);
		EXPECT_EQ(Splat->PipelineState.PrimitiveType, PT_TriangleList);
		// With an empty vertex declaration the vertex shader receives no attributes; the particle
		// positions reach it through the Positions buffer checked below.
		EXPECT_EQ(Splat->PipelineState.BoundShaderState.VertexDeclarationRHI->NumElements, 0);
		EXPECT_EQ(Splat->PipelineState.RasterizerState->FillMode, FM_Solid);
		EXPECT_EQ(Splat->PipelineState.RasterizerState->CullMode, CM_None);
		EXPECT_EQ(FString(Splat->PipelineState.BoundShaderState.VertexShaderRHI->GetType()->FunctionName), TEXT("SplatVS"));
		EXPECT_EQ(Splat->Viewport.MinX, 0.f);
		EXPECT_EQ(Splat->Viewport.MaxX, 64.f);
		EXPECT_EQ(Splat->Viewport.MaxY, 32.f);
		EXPECT_EQ(Splat->Viewport.MaxZ, 1.f);
		ASSERT_NE(Splat->GetVertexParameters<FKavriPBDFluidRenderParameters>(), nullptr);
		ASSERT_NE(Splat->GetPixelParameters<FKavriPBDFluidRenderParameters>(), nullptr);
		EXPECT_EQ(Splat->GetVertexParameters<FKavriPBDFluidRenderParameters>()->Positions->Buffer->Name, TEXT("KavriPBD.FluidPos"));
	}

	// Depth: nearer-or-equal with writes, no blending; colour and depth cleared, stencil untouched.
	EXPECT_EQ(FString(DepthDraw->PipelineState.BoundShaderState.PixelShaderRHI->GetType()->FunctionName), TEXT("SplatDepthPS"));
	EXPECT_TRUE(DepthDraw->PipelineState.DepthStencilState->bEnableDepthWrite);
	// Depth is reversed: with the near plane at 10, a point at distance 20 has depth 0.5 and one
	// at 40 has 0.25. Greater-or-equal therefore keeps the nearer splat, whatever order the
	// instances are drawn in.
	EXPECT_EQ(DepthDraw->PipelineState.DepthStencilState->DepthTest, CF_GreaterEqual);
	EXPECT_EQ(DepthDraw->PipelineState.BlendState->RenderTargets[0].ColorWriteMask, CW_RGBA);
	EXPECT_EQ(DepthDraw->PipelineState.BlendState->RenderTargets[0].ColorDestBlend, BF_Zero);
	EXPECT_EQ(DepthPass->RenderTargets[0].Texture->Name, TEXT("KavriPBD.FluidColor"));
	EXPECT_EQ(DepthPass->RenderTargets[0].LoadAction, ERenderTargetLoadAction::EClear);
	EXPECT_EQ(DepthPass->RenderTargets.DepthStencil.Texture->Name, TEXT("KavriPBD.FluidDepth"));
	EXPECT_EQ(DepthPass->RenderTargets.DepthStencil.DepthLoadAction, ERenderTargetLoadAction::EClear);
	EXPECT_EQ(DepthPass->RenderTargets.DepthStencil.StencilLoadAction, ERenderTargetLoadAction::ENoAction);
	EXPECT_EQ(DepthPass->RenderTargets.DepthStencil.DepthStencilAccess, FExclusiveDepthStencil::DepthWrite_StencilNop);

	// Thickness: red added up, no depth at all.
	const FRHIBlendState::FRenderTarget& Additive = ThicknessDraw->PipelineState.BlendState->RenderTargets[0];
	EXPECT_EQ(FString(ThicknessDraw->PipelineState.BoundShaderState.PixelShaderRHI->GetType()->FunctionName), TEXT("SplatThicknessPS"));
	// Source and destination both have factor one, so a splat of 0.25 over a stored 0.5 gives
	// 0.75. The sum does not depend on draw order, and without a depth test splats hidden behind
	// others count too. Only red is written because the target has a single channel.
	EXPECT_EQ(Additive.ColorWriteMask, CW_RED);
	EXPECT_EQ(Additive.ColorBlendOp, BO_Add);
	EXPECT_EQ(Additive.ColorSrcBlend, BF_One);
	EXPECT_EQ(Additive.ColorDestBlend, BF_One);
	EXPECT_FALSE(ThicknessDraw->PipelineState.DepthStencilState->bEnableDepthWrite);
	EXPECT_EQ(ThicknessDraw->PipelineState.DepthStencilState->DepthTest, CF_Always);
	EXPECT_EQ(ThicknessPass->RenderTargets[0].Texture->Name, TEXT("KavriPBD.FluidThickness"));
	EXPECT_EQ(ThicknessPass->RenderTargets[0].LoadAction, ERenderTargetLoadAction::EClear);
	EXPECT_EQ(ThicknessPass->RenderTargets.DepthStencil.Texture, nullptr);

	// Composite: one full-screen triangle over the rectangle into the loaded scene colour, no depth, no blending.
	EXPECT_EQ(FString(CompositeDraw->PipelineState.BoundShaderState.PixelShaderRHI->GetType()->FunctionName), TEXT("CompositePS"));
	EXPECT_EQ(CompositeDraw->NumPrimitives, 1u);
	EXPECT_EQ(CompositeDraw->NumInstances, 1u);
	EXPECT_EQ(CompositeDraw->StencilRef, 0u);
	EXPECT_FALSE(CompositeDraw->PipelineState.DepthStencilState->bEnableDepthWrite);
	EXPECT_EQ(CompositeDraw->PipelineState.DepthStencilState->DepthTest, CF_Always);
	EXPECT_EQ(CompositeDraw->PipelineState.BlendState->RenderTargets[0].ColorWriteMask, CW_RGBA);
	EXPECT_EQ(CompositeDraw->PipelineState.BlendState->RenderTargets[0].ColorDestBlend, BF_Zero);
	EXPECT_EQ(CompositePass->RenderTargets[0].Texture->Name, TEXT("SceneColor"));
	// The scene colour must be loaded, not cleared, or everything already rendered would be lost
	// wherever the composite leaves a pixel alone.
	EXPECT_EQ(CompositePass->RenderTargets[0].LoadAction, ERenderTargetLoadAction::ELoad);
	const FKavriPBDFluidRenderParameters* Composite = CompositeDraw->GetPixelParameters<FKavriPBDFluidRenderParameters>();
	ASSERT_NE(Composite, nullptr);
	// Clamping keeps lookups that go past the border on the edge texels instead of wrapping to the
	// opposite side of the picture.
	EXPECT_EQ(Composite->SceneColorSampler->Filter, SF_Bilinear);
	EXPECT_EQ(Composite->SceneColorSampler->AddressU, AM_Clamp);
	EXPECT_EQ(Composite->SceneColorSampler->AddressV, AM_Clamp);
	EXPECT_EQ(Composite->SceneColorSampler->AddressW, AM_Clamp);
	EXPECT_EQ(Composite->SceneDepthTexture->Name, TEXT("SceneDepth"));
	EXPECT_EQ(Composite->Counters->Buffer->Name, TEXT("KavriPBD.FluidStepCounters"));
	EXPECT_EQ(Composite->ActiveList->Buffer->Name, TEXT("KavriPBD.FluidActiveList"));
	EXPECT_EQ(Composite->Info->Buffer->Name, TEXT("KavriPBD.FluidInfo"));
	// Raster passes bind no compute texture.
	EXPECT_EQ(Composite->FluidDepthTexture, nullptr);
	EXPECT_EQ(Composite->LinearDepthIn, nullptr);
	EXPECT_EQ(Composite->LinearDepthOut, nullptr);
}

TEST_F(FKavriPBDFluidRenderTest, TheFluidTexturesFollowTheViewRectangle)
{
	// A rectangle that does not fit is replaced by the whole texture, not clipped: (-1, 0, 10, 10)
	// overlaps the scene colour, yet gives 64 x 32 and not 10 x 10.
	const struct
	{
		FIntRect Unconstrained;
		FIntRect Expected;
	} Cases[] = {
		{FIntRect(8, 4, 40, 20), FIntRect(8, 4, 40, 20)},
		{FIntRect(0, 0, 64, 32), FIntRect(0, 0, 64, 32)},
		// Larger than the scene colour, or reaching outside it: the whole texture.
		{FIntRect(0, 0, 128, 64), FIntRect(0, 0, 64, 32)},
		{FIntRect(-1, 0, 10, 10), FIntRect(0, 0, 64, 32)},
		{FIntRect(64, 0, 70, 10), FIntRect(0, 0, 64, 32)},
	};
	for (const auto& Case : Cases)
	{
		// Only the unconstrained rectangle changes. The unscaled one stays at 64 x 32, so the
		// first case also shows which of the two the renderer follows.
		View.UnconstrainedViewRect = Case.Unconstrained;
		FRDGBuilder GraphBuilder(CmdList());
		Render(GraphBuilder);
		// For the first case this is 40 - 8 by 20 - 4, or 32 x 16: the fluid textures cover just
		// the rectangle.
		const FIntPoint Size(Case.Expected.Width(), Case.Expected.Height());
		const struct
		{
			const TCHAR* Name;
			EPixelFormat Format;
			FClearValueBinding Clear;
			// Flags are compared for equality, so an extra flag fails the test just as a missing
			// one does.
			ETextureCreateFlags Flags;
		} Textures[] = {
			{TEXT("KavriPBD.FluidDepth"), PF_DepthStencil, FClearValueBinding::DepthFar, TexCreate_DepthStencilTargetable | TexCreate_ShaderResource},
			{TEXT("KavriPBD.FluidColor"), PF_FloatRGBA, FClearValueBinding::Transparent, TexCreate_RenderTargetable | TexCreate_ShaderResource},
			{TEXT("KavriPBD.FluidThickness"), PF_R16F, FClearValueBinding::Black, TexCreate_RenderTargetable | TexCreate_ShaderResource},
			{TEXT("KavriPBD.FluidLinearA"), PF_R32_FLOAT, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource},
			{TEXT("KavriPBD.FluidLinearB"), PF_R32_FLOAT, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource},
		};
		for (const auto& Texture : Textures)
		{
			const FRDGTextureRef Found = GraphBuilder.FindTexture(Texture.Name);
			// The messages carry the row of the table, computed as the distance from its first
			// element.
			ASSERT_NE(Found, nullptr) << int32(&Texture - Textures);
			EXPECT_EQ(Found->Desc.Extent, Size) << int32(&Texture - Textures);
			EXPECT_EQ(Found->Desc.Format, Texture.Format) << int32(&Texture - Textures);
			EXPECT_EQ(Found->Desc.ClearValue, Texture.Clear) << int32(&Texture - Textures);
			EXPECT_EQ(Found->Desc.Flags, Texture.Flags) << int32(&Texture - Textures);
			EXPECT_EQ(Found->Desc.NumMips, 1);
		}
		const FRDGTextureRef Copy = GraphBuilder.FindTexture(TEXT("KavriPBD.SceneColorCopy"));
		ASSERT_NE(Copy, nullptr);
		// The copy keeps the full extent of the scene colour even when the fluid textures are
		// smaller.
		EXPECT_EQ(Copy->Desc.Extent, FIntPoint(64, 32));
		EXPECT_EQ(Copy->Desc.Format, PF_FloatRGBA);

		const FKavriPBDFluidRenderParameters* Splat = FindPass(GraphBuilder, TEXT("KavriPBD.FluidSplatDepth"))->GetParameters<FKavriPBDFluidRenderParameters>();
		// The fluid textures start at their own (0, 0), so the shaders need the rectangle's corner
		// separately to find the matching scene pixel, here (8, 4) in the first case.
		EXPECT_EQ(Splat->ViewRectMin, Case.Expected.Min);
		EXPECT_EQ(Splat->ViewRectSize, Size);
		GraphBuilder.Execute();
		const FRHIDrawRecord* Composite = GetOnlyDraw(FindPass(GraphBuilder, TEXT("KavriPBD.FluidComposite")));
		ASSERT_NE(Composite, nullptr);
		// The composite draws into the full scene colour, so its viewport carries the offset: x
		// from 8 to 40 and y from 4 to 20 in the first case.
		EXPECT_EQ(Composite->Viewport.MinX, float(Case.Expected.Min.X));
		EXPECT_EQ(Composite->Viewport.MinY, float(Case.Expected.Min.Y));
		EXPECT_EQ(Composite->Viewport.MaxX, float(Case.Expected.Max.X));
		EXPECT_EQ(Composite->Viewport.MaxY, float(Case.Expected.Max.Y));
	}
}

TEST_F(FKavriPBDFluidRenderTest, TheParametersComeFromTheSolverTheSettingsAndTheView)
{
	// Far from the origin in double precision, near it once translated.
	Solver->SimOrigin = FVector(1.0e9 + 0.25, -2.0e9, 3.0);
	// The sum has to be formed in double precision and only then narrowed: 1.0e9 + 0.25 - 1.0e9 =
	// 0.25, -2.0e9 + 2.0e9 + 0.5 = 0.5 and 3 - 1 = 2. Neighbouring floats near 1.0e9 are 64 apart,
	// so narrowing first would lose the fractions.
	View.ViewMatrices.PreViewTranslation = FVector(-1.0e9, 2.0e9 + 0.5, -1.0);
	// The radius is ParticleRadius times RadiusScale, and the falloff is four radii but at least
	// 0.5. So 0.36 * 1.6 = 0.576 gives 2.304, while 0.05 * 1.6 = 0.08 would give 0.32 and is
	// raised to 0.5. The last case, 4 * 0.125, lands exactly on the limit.
	const struct
	{
		float ParticleRadius;
		float RadiusScale;
		float ExpectedRadius;
		float ExpectedFalloff;
	} Cases[] = {{0.36f, 1.6f, 0.576f, 2.304f}, {0.05f, 1.6f, 0.08f, 0.5f}, {0.1f, 1.25f, 0.125f, 0.5f}};
	for (const auto& Case : Cases)
	{
		Solver->ParticleRadius = Case.ParticleRadius;
		FKavriPBDFluidRenderSettings Settings = Renderer->GameSettings;
		Settings.RadiusScale = Case.RadiusScale;
		Settings.Absorption = 0.5f;
		Renderer->SetSettings(Settings);

		FRDGBuilder GraphBuilder(CmdList());
		Render(GraphBuilder);
		const FKavriPBDFluidRenderParameters* Splat = FindPass(GraphBuilder, TEXT("KavriPBD.FluidSplatThickness"))->GetParameters<FKavriPBDFluidRenderParameters>();
		EXPECT_EQ(Splat->SimOriginTranslated, FVector3f(0.25f, 0.5f, 2.f));
		EXPECT_FLOAT_EQ(Splat->Radius, Case.ExpectedRadius);
		EXPECT_FLOAT_EQ(Splat->DepthFalloff, Case.ExpectedFalloff);
		EXPECT_EQ(Splat->PoolSize, 1024u);
		// Neither the fixture nor this test sets the blur radius, thickness scale, refraction or
		// specular strength, so these checks pin the defaults and must change along with them.
		EXPECT_EQ(Splat->BlurRadius, 6u);
		EXPECT_EQ(Splat->BlurDir, FIntPoint(1, 0));
		EXPECT_EQ(Splat->Absorption, 0.5f);
		EXPECT_EQ(Splat->ThicknessScale, 1.f);
		EXPECT_EQ(Splat->RefractionStrength, 0.03f);
		EXPECT_EQ(Splat->SpecularStrength, 0.6f);
		// The last of the eight colours, 0.1 * 7 = 0.7 in red, shows that the array arrives up to
		// its end.
		EXPECT_EQ(Splat->FluidColors[7], FVector4f(0.7f, 0.2f, 0.3f, 0.5f));
		EXPECT_TRUE(Splat->View == View.ViewUniformBuffer);
		// The compute passes have their own parameter struct, so the values shared with the raster
		// passes are checked there again.
		const FKavriPBDFluidComputeParameters* Linearize = FindPass(GraphBuilder, TEXT("KavriPBD.FluidLinearize"))->GetParameters<FKavriPBDFluidComputeParameters>();
		EXPECT_FLOAT_EQ(Linearize->DepthFalloff, Case.ExpectedFalloff);
		EXPECT_EQ(Linearize->BlurRadius, 6u);
		EXPECT_EQ(Linearize->ViewRectSize, FIntPoint(64, 32));
		GraphBuilder.Execute();
	}
}

TEST_F(FKavriPBDFluidRenderTest, AViewThatCannotBeDrawnRecordsNoFluidPass)
{
	// The copy is counted along with the fluid passes, so a view that is skipped only after its
	// scene colour was copied still fails. Every call builds a new graph, which keeps the counts
	// independent.
	const auto CountFluidPasses = [&](const FIntPoint& SceneExtent = FIntPoint(64, 32))
	{
		FRDGBuilder GraphBuilder(CmdList());
		Render(GraphBuilder, SceneExtent);
		const int32 Count = FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid")).Num() + FindPasses(GraphBuilder, TEXT("CopyTexture")).Num();
		GraphBuilder.Execute();
		return Count;
	};
	// Shows that the unchanged fixture does draw; without this, the zero counts below would prove
	// nothing.
	ASSERT_GT(CountFluidPasses(), 0);

	Solver->bHasStepped = false;
	EXPECT_EQ(CountFluidPasses(), 0) << "before the first step";
	// Each condition is put back before the next one is tried, so that a zero count has a single
	// cause.
	Solver->bHasStepped = true;

	// An empty rectangle means no drawing at all, unlike one that does not fit, which falls back
	// to the whole texture.
	View.UnconstrainedViewRect = FIntRect(0, 0, 0, 32);
	EXPECT_EQ(CountFluidPasses(), 0) << "a rectangle of width 0";
	View.UnconstrainedViewRect = FIntRect(10, 5, 20, 5);
	EXPECT_EQ(CountFluidPasses(), 0) << "a rectangle of height 0";
	View.UnconstrainedViewRect = FIntRect(0, 0, 64, 32);

	FKavriPBDFluidRenderSettings Settings = Renderer->GameSettings;
	Settings.bEnabled = false;
	Renderer->SetSettings(Settings);
	EXPECT_EQ(CountFluidPasses(), 0) << "drawing off";
	Settings.bEnabled = true;
	Renderer->SetSettings(Settings);

	// A view the renderer does not render itself.
	FSceneView PlainView = View;
	// Copying into an FSceneView drops the part that only FViewInfo has, but the flag is copied as
	// it was. It has to be cleared by hand so the renderer does not treat this object as a full
	// view.
	PlainView.bIsViewInfo = false;
	Family->Views[0] = &PlainView;
	EXPECT_EQ(CountFluidPasses(), 0) << "not a full renderer view";
	Family->Views[0] = &View;

	// No scene depth among the scene textures.
	FRDGBuilder GraphBuilder(CmdList());
	// Built by hand because Render supplies both textures; here Depth stays unset.
	FSceneTextures Textures;
	Textures.Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_FloatRGBA), TEXT("SceneColor"));
	FSceneRenderer::Render_RenderThread(GraphBuilder, *Family, Textures);
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid")).Num(), 0);
	// Drawing is still on for the render thread, so the missing depth is what stopped the passes,
	// not the switch.
	EXPECT_EQ(Renderer->RenderSettings.bEnabled, true);

	// Another world's view: the extension is not even active.
	UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game, false);
	FSceneInterface OtherScene(OtherWorld);
	// The two contexts differ only in their scene's world, so the opposite answers come from the
	// world check.
	EXPECT_FALSE(Renderer->IsActiveThisFrameInContext(FSceneViewExtensionContext(&OtherScene)));
	EXPECT_TRUE(Renderer->IsActiveThisFrameInContext(FSceneViewExtensionContext(Scene.Get())));
	OtherWorld->DestroyWorld(false);
}

TEST_F(FKavriPBDFluidRenderTest, TheDistanceFieldIsCapturedWhileEitherSwitchIsOn)
{
	View.GlobalDistanceFieldInfo.ParameterData = MakeDistanceField();
	View.ViewMatrices.PreViewTranslation = FVector(-5.0, 6.0, 7.0);
	// The extension is active if either switch is on, but fluid passes depend on bEnabled alone.
	// The third case is capture without drawing: active, with no fluid pass.
	const struct
	{
		bool bEnabled;
		bool bCapture;
		bool bActive;
		bool bFluidPasses;
	} Cases[] = {{true, true, true, true}, {true, false, true, true}, {false, true, true, false}, {false, false, false, false}};
	for (const auto& Case : Cases)
	{
		// Cleared for each case, so that a capture from the previous one cannot pass for a new
		// one. The last case expects exactly these values to remain.
		Solver->bGlobalDistanceFieldValid = false;
		Solver->GlobalDistanceFieldPreViewTranslation = FVector(0.0, 0.0, 0.0);
		FKavriPBDFluidRenderSettings Settings = Renderer->GameSettings;
		Settings.bEnabled = Case.bEnabled;
		Renderer->SetSettings(Settings);
		Renderer->bCaptureGlobalDistanceField = Case.bCapture;

		EXPECT_EQ(Renderer->IsActiveThisFrameInContext(FSceneViewExtensionContext(Scene.Get())), Case.bActive);
		FRDGBuilder GraphBuilder(CmdList());
		Render(GraphBuilder);
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid")).Num() > 0, Case.bFluidPasses) << Case.bEnabled << Case.bCapture;
		// The hook captures whatever the flags say, as long as the extension runs at all.
		EXPECT_EQ(Solver->bGlobalDistanceFieldValid, Case.bActive) << Case.bEnabled << Case.bCapture;
		EXPECT_EQ(Solver->GlobalDistanceFieldPreViewTranslation, Case.bActive ? FVector(-5.0, 6.0, 7.0) : FVector(0.0, 0.0, 0.0));
		GraphBuilder.Execute();
	}

	// A view without a usable field is offered too; the solver refuses it.
	Renderer->bCaptureGlobalDistanceField = true;
	// The last case left drawing off, so it is the capture switch that keeps the extension running
	// here. Default data stands for a view that has no field.
	View.GlobalDistanceFieldInfo.ParameterData = FGlobalDistanceFieldParameterData();
	FRDGBuilder GraphBuilder(CmdList());
	Render(GraphBuilder);
	EXPECT_FALSE(Solver->bGlobalDistanceFieldValid);

	// Without a solver the extension stays out of every frame.
	Renderer->Solver.Reset();
	// Capture is still on, so only the missing solver can make this false. The fixture holds its
	// own reference, so the solver itself lives on.
	EXPECT_FALSE(Renderer->IsActiveThisFrameInContext(FSceneViewExtensionContext(Scene.Get())));
}

TEST_F(FKavriPBDFluidRenderTest, SettingsReachTheRenderThreadWholeInTheirCommand)
{
	// Before any settings: white colours, drawing off, capture on.
	const TSharedRef<FKavriPBDFluidRenderer> Fresh = FSceneViewExtensions::NewExtension<FKavriPBDFluidRenderer>(World, Solver);
	EXPECT_FALSE(Fresh->GameSettings.bEnabled);
	EXPECT_TRUE(Fresh->bCaptureGlobalDistanceField);
	EXPECT_EQ(Fresh->GameSettings.BlurIterations, 3);
	EXPECT_EQ(Fresh->GameSettings.RadiusScale, 1.6f);
	for (int32 Index = 0; Index < 8; ++Index)
	{
		EXPECT_EQ(Fresh->GameSettings.FluidColors[Index], FVector4f(1.f, 1.f, 1.f, 1.f));
		EXPECT_EQ(Fresh->RenderSettings.FluidColors[Index], FVector4f(1.f, 1.f, 1.f, 1.f));
		// A plain settings struct starts with black, opaque colours; the white ones come from the
		// renderer's construction. Settings built from scratch and passed to SetSettings therefore
		// bring black for every colour not filled in.
		EXPECT_EQ(FKavriPBDFluidRenderSettings().FluidColors[Index], FVector4f(0.f, 0.f, 0.f, 1.f));
	}

	FKavriPBDFluidRenderSettings Settings;
	Settings.bEnabled = true;
	// Any value other than the default 3 would do; it tells the old settings from the new ones
	// below.
	Settings.BlurIterations = 5;
	Settings.FluidColors[2] = FVector4f(0.5f, 0.f, 0.f, 1.f);
	// From here on commands queue for another thread, so game and render copies can differ for a
	// while.
	StartRenderingThread();
	// Hold the render thread so the command waits behind it.
	std::atomic<bool> bRelease{false};
	// The command refers to a local variable, so it must finish before this function returns. The
	// checks up to the flush are EXPECTs for that reason: an ASSERT that failed would return early
	// and leave the render thread spinning on a dead variable.
	ENQUEUE_RENDER_COMMAND(HoldRenderThread)([&bRelease](FRHICommandListImmediate&) { while (!bRelease) {} });
	Fresh->SetSettings(Settings);
	// The game copy changes at once, while the render copy keeps the old count until the queued
	// command runs.
	EXPECT_EQ(Fresh->GameSettings.BlurIterations, 5);
	EXPECT_EQ(Fresh->RenderSettings.BlurIterations, 3);
	bRelease = true;
	FlushRenderingCommands();
	// After the flush no command is pending, so the game thread can read the render copy without a
	// race.
	EXPECT_EQ(Fresh->RenderSettings.BlurIterations, 5);
	EXPECT_TRUE(Fresh->RenderSettings.bEnabled);
	EXPECT_EQ(Fresh->RenderSettings.FluidColors[2], FVector4f(0.5f, 0.f, 0.f, 1.f));

	// A renderer the game thread lets go of while its command waits lives until the command ran.
	TSharedPtr<FKavriPBDFluidRenderer> Last = FSceneViewExtensions::NewExtension<FKavriPBDFluidRenderer>(World, Solver);
	// A weak pointer watches the renderer without keeping it alive.
	const TWeakPtr<FKavriPBDFluidRenderer> Weak = Last;
	// The flush above ensures that the first holding command has ended; lowering the flag earlier
	// could have trapped it in its loop again.
	bRelease = false;
	ENQUEUE_RENDER_COMMAND(HoldRenderThreadAgain)([&bRelease](FRHICommandListImmediate&) { while (!bRelease) {} });
	Last->SetSettings(Settings);
	Last.Reset();
	// The game thread's last strong reference is gone, so what keeps the renderer alive is the
	// reference held by the waiting command.
	EXPECT_TRUE(Weak.IsValid());
	bRelease = true;
	FlushRenderingCommands();
	// The command released its reference after running, and nothing else, the extension registry
	// included, holds a strong one.
	EXPECT_FALSE(Weak.IsValid());
	// Stopped before TearDown, which destroys the world and its objects with no rendering thread
	// running.
	StopRenderingThread();
}
