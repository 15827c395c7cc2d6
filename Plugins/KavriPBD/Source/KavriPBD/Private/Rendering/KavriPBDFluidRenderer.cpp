/*
 * Draws the solver's fluid particles into a view as a screen-space surface. SetSettings keeps one
 * copy of the settings for the game thread and sends another to the render thread by command.
 * After the base pass the view's global distance field is offered to the solver; before post
 * processing the fluid is drawn. Particles are splatted into depth and colour, then into
 * thickness; the depth is made linear and blurred, and a fullscreen pass puts the result over the
 * scene colour. The intermediate fluid textures have the size of the fluid rectangle and start at
 * its corner.
 */
#include "Rendering/KavriPBDFluidRenderer.h"

#include "CommonRenderResources.h"
#include "PipelineStateCache.h"
#include "PixelShaderUtils.h"
#include "RenderGraphTextureUtils.h"
#include "RenderingThread.h"
#include "Rendering/KavriPBDFluidRenderShaders.h"
#include "RHIStaticBlendState.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "ViewInfo.h"

namespace
{
	// In pixels to each side, so a blur pass takes up to 13 samples a pixel, at offsets -6 to 6.
	// BlurCS uses half the radius as its sigma, here 3 pixels.
	constexpr uint32 FluidBlurRadius = 6;

	// Both copies of the settings start from this, so the fluid colours are white until
	// SetSettings is called.
	FKavriPBDFluidRenderSettings MakeWhiteSettings()
	{
		FKavriPBDFluidRenderSettings Settings;
		for (FVector4f& Color : Settings.FluidColors)
		{
			Color = FVector4f(1.f, 1.f, 1.f, 1.f);
		}
		return Settings;
	}

	// One instanced sprite draw per pool slot over the fluid textures, with the pass's own pipeline.
	template<typename PixelShaderType>
	void AddSplatPass(FRDGBuilder& GraphBuilder, FRDGEventName Name, const FGlobalShaderMap* ShaderMap, FKavriPBDFluidRenderParameters* Parameters,
		FRHIBlendState* BlendState, FRHIDepthStencilState* DepthStencilState)
	{
		const TShaderMapRef<FKavriPBDFluidSplatVS> VertexShader(ShaderMap);
		const TShaderMapRef<PixelShaderType> PixelShader(ShaderMap);
		// Graph resources that the vertex shader does not read are dropped here. A splat pixel
		// shader that comes to need one of its own must have it kept as well.
		ClearUnusedGraphResources(VertexShader, Parameters);
		const FIntPoint Size = Parameters->ViewRectSize;
		// The live count is known only on the GPU, so the draw covers the whole pool; the
		// parameters carry ActiveList and Counters besides it.
		const uint32 NumInstances = Parameters->PoolSize;
		// The lambda runs when the graph executes, after this function has returned, so it
		// captures by value. Parameters was allocated by the graph and lives until then.
		GraphBuilder.AddPass(MoveTemp(Name), Parameters, ERDGPassFlags::Raster,
			[Parameters, VertexShader, PixelShader, BlendState, DepthStencilState, Size, NumInstances](FRHICommandList& RHICmdList)
			{
				FGraphicsPipelineStateInitializer GraphicsPSOInit;
				// Fills in the formats of the bound targets, which the pipeline state must match,
				// so it comes before the state is set.
				RHICmdList.ApplyCachedRenderTargets(GraphicsPSOInit);
				GraphicsPSOInit.BlendState = BlendState;
				GraphicsPSOInit.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
				GraphicsPSOInit.DepthStencilState = DepthStencilState;
				// No vertex buffer is bound; the vertex shader has only the vertex and instance
				// indices to work from.
				GraphicsPSOInit.BoundShaderState.VertexDeclarationRHI = GEmptyVertexDeclaration.VertexDeclarationRHI;
				GraphicsPSOInit.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
				GraphicsPSOInit.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
				GraphicsPSOInit.PrimitiveType = PT_TriangleList;
				SetGraphicsPipelineState(RHICmdList, GraphicsPSOInit, 0);
				// The viewport starts at 0 and not at ViewRectMin, because the targets are only as
				// large as the fluid rectangle.
				RHICmdList.SetViewport(0.f, 0.f, 0.f, float(Size.X), float(Size.Y), 1.f);
				SetShaderParameters(RHICmdList, VertexShader, VertexShader.GetVertexShader(), *Parameters);
				SetShaderParameters(RHICmdList, PixelShader, PixelShader.GetPixelShader(), *Parameters);
				// Two triangles a sprite; the vertex shader finds its particle from the instance index.
				RHICmdList.DrawPrimitive(0, 2, NumInstances);
			});
	}
}

FKavriPBDFluidRenderer::FKavriPBDFluidRenderer(const FAutoRegister& AutoRegister, UWorld* InWorld, const TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>& InSolver)
	: FWorldSceneViewExtension(AutoRegister, InWorld)
	, Solver(InSolver)
	, GameSettings(MakeWhiteSettings())
	, RenderSettings(GameSettings)
{
}

FKavriPBDFluidRenderer::~FKavriPBDFluidRenderer() = default;

void FKavriPBDFluidRenderer::SetSettings(const FKavriPBDFluidRenderSettings& Settings)
{
	// This copy serves IsActiveThisFrame_Internal, while the drawing code reads RenderSettings.
	GameSettings = Settings;
	// AsShared keeps the renderer alive until the command has run, and Settings is captured by
	// value because the caller's object may be gone by then.
	ENQUEUE_RENDER_COMMAND(KavriPBDFluidRenderSettings)([Renderer = AsShared(), Settings](FRHICommandListImmediate&)
	{
		Renderer->RenderSettings = Settings;
	});
}

bool FKavriPBDFluidRenderer::IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const
{
	// Capturing the distance field keeps the extension active even with drawing off, which is why
	// PrePostProcessPass_RenderThread tests bEnabled again.
	return FWorldSceneViewExtension::IsActiveThisFrame_Internal(Context) && Solver && (GameSettings.bEnabled || bCaptureGlobalDistanceField);
}

void FKavriPBDFluidRenderer::PostRenderBasePassDeferred_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView, const FRenderTargetBindingSlots& RenderTargets,
	TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures)
{
	// The flag guards the downcast below: a plain FSceneView has no GlobalDistanceFieldInfo to
	// read.
	if (!Solver || !InView.bIsViewInfo)
	{
		return;
	}
	// The solver decides whether the view's field is usable.
	const FViewInfo& ViewInfo = static_cast<const FViewInfo&>(InView);
	Solver->CaptureGlobalDistanceField(ViewInfo.GlobalDistanceFieldInfo.ParameterData, InView.ViewMatrices.GetPreViewTranslation());
}

// A rectangle that sticks out of the scene colour is replaced by the whole texture, not clipped.
// With an extent of 1920 x 1080, (100, 0)-(1060, 1080) is kept, while (960, 0)-(2000, 1080)
// becomes (0, 0)-(1920, 1080).
FIntRect FKavriPBDFluidRenderer::GetFluidViewRect(const FIntRect& UnconstrainedViewRect, const FIntPoint& SceneColorExtent)
{
	const FIntRect& Rect = UnconstrainedViewRect;
	// Max is exclusive and may equal the extent; Min is a pixel inside and may not.
	const bool bInside = Rect.Min.X >= 0 && Rect.Min.Y >= 0 && Rect.Min.X < SceneColorExtent.X && Rect.Min.Y < SceneColorExtent.Y
		&& Rect.Max.X <= SceneColorExtent.X && Rect.Max.Y <= SceneColorExtent.Y;
	return bInside ? Rect : FIntRect(FIntPoint(0, 0), SceneColorExtent);
}

void FKavriPBDFluidRenderer::PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
{
	// Before the solver's first step there is no simulated state to draw.
	if (!RenderSettings.bEnabled || !Solver || !Inputs.SceneTextures || !Solver->bHasStepped || !View.bIsViewInfo)
	{
		return;
	}
	const FIntRect& Unconstrained = View.UnconstrainedViewRect;
	// GetFluidViewRect would let an empty rectangle through as lying inside, and no texture can be
	// made with a size of 0.
	if (Unconstrained.Width() <= 0 || Unconstrained.Height() <= 0)
	{
		return;
	}
	const FSceneTextureUniformParameters* SceneTextures = Inputs.SceneTextures->GetParameters();
	if (!SceneTextures || !SceneTextures->SceneColorTexture || !SceneTextures->SceneDepthTexture)
	{
		return;
	}
	FRDGTextureRef SceneColor = SceneTextures->SceneColorTexture;
	AddFluidPasses(GraphBuilder, View, SceneColor, SceneTextures->SceneDepthTexture, GetFluidViewRect(Unconstrained, SceneColor->Desc.Extent));
}

void FKavriPBDFluidRenderer::AddFluidPasses(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef SceneColor, FRDGTextureRef SceneDepth, const FIntRect& FluidRect)
{
	const FKavriPBDFluidBuffers Buffers = Solver->GetFluidBuffers(GraphBuilder);
	const FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(GMaxRHIFeatureLevel);
	const FIntPoint Size(FluidRect.Width(), FluidRect.Height());

	const ETextureCreateFlags TargetFlags = TexCreate_RenderTargetable | TexCreate_ShaderResource;
	const ETextureCreateFlags ComputeFlags = TexCreate_UAV | TexCreate_ShaderResource;
	// Depth is reversed, so the far clear value is 0. LinearizeDeviceDepth keeps it at 0, which
	// the blur takes as a pixel without fluid.
	FRDGTextureRef FluidDepth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_DepthStencil, FClearValueBinding::DepthFar,
		TexCreate_DepthStencilTargetable | TexCreate_ShaderResource), TEXT("KavriPBD.FluidDepth"));
	FRDGTextureRef FluidColor = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_FloatRGBA, FClearValueBinding::Transparent, TargetFlags), TEXT("KavriPBD.FluidColor"));
	FRDGTextureRef Thickness = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_R16F, FClearValueBinding::Black, TargetFlags), TEXT("KavriPBD.FluidThickness"));
	// Two textures, since a blur pass cannot read the one it is writing.
	FRDGTextureRef LinearA = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_R32_FLOAT, FClearValueBinding::Black, ComputeFlags), TEXT("KavriPBD.FluidLinearA"));
	FRDGTextureRef LinearB = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_R32_FLOAT, FClearValueBinding::Black, ComputeFlags), TEXT("KavriPBD.FluidLinearB"));
	FRDGTextureRef SceneColorCopy = GraphBuilder.CreateTexture(SceneColor->Desc, TEXT("KavriPBD.SceneColorCopy"));
	if (!FluidDepth || !FluidColor || !Thickness || !LinearA || !LinearB || !SceneColorCopy)
	{
		// The graph has logged which one it could not make; the scene colour stays as it is.
		return;
	}
	// The composite needs the scene behind the fluid while it draws into SceneColor, and a texture
	// cannot be both source and target, so it reads this copy.
	AddCopyTexturePass(GraphBuilder, SceneColor, SceneColorCopy);

	// Added in FVector's precision before the narrowing to float, so that large offsets cancel
	// first: an origin of 1000000 and a translation of -999900 leave 100.
	const FVector Translated = Solver->SimOrigin + View.ViewMatrices.GetPreViewTranslation();
	const float Radius = Solver->ParticleRadius * RenderSettings.RadiusScale;
	// The blur's reach in depth grows with the particles but stays at 0.5 or more: a radius of 2
	// gives 8, while 0.1 gives 0.5 instead of 0.4. A sample that is this far from the centre in
	// depth keeps about 0.37 of its spatial weight.
	const float DepthFalloff = FMath::Max(0.5f, 4.f * Radius);
	const auto MakeRenderParameters = [&]
	{
		// A fresh struct for each pass, because the graph reads it only on execution and the
		// passes set different targets and clear different members.
		FKavriPBDFluidRenderParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDFluidRenderParameters>();
		Parameters->View = View.ViewUniformBuffer;
		Parameters->SimOriginTranslated = FVector3f(float(Translated.X), float(Translated.Y), float(Translated.Z));
		Parameters->Radius = Radius;
		Parameters->ThicknessScale = RenderSettings.ThicknessScale;
		Parameters->Absorption = RenderSettings.Absorption;
		Parameters->RefractionStrength = RenderSettings.RefractionStrength;
		Parameters->SpecularStrength = RenderSettings.SpecularStrength;
		Parameters->DepthFalloff = DepthFalloff;
		Parameters->PoolSize = uint32(FMath::Max(Buffers.PoolSize, 0));
		Parameters->BlurRadius = FluidBlurRadius;
		Parameters->ViewRectMin = FluidRect.Min;
		Parameters->ViewRectSize = Size;
		Parameters->BlurDir = FIntPoint(1, 0);
		for (int32 Index = 0; Index < FKavriPBDFluidRenderSettings::NumFluidColors; ++Index)
		{
			Parameters->FluidColors[Index] = RenderSettings.FluidColors[Index];
		}
		Parameters->Positions = GraphBuilder.CreateSRV(Buffers.Pos);
		Parameters->Info = GraphBuilder.CreateSRV(Buffers.Info);
		Parameters->ActiveList = GraphBuilder.CreateSRV(Buffers.ActiveList);
		Parameters->Counters = GraphBuilder.CreateSRV(Buffers.StepCounters);
		Parameters->SceneDepthTexture = SceneDepth;
		Parameters->SceneColorSampler = TStaticSamplerState<SF_Bilinear, AM_Clamp, AM_Clamp, AM_Clamp>::GetRHI();
		return Parameters;
	};

	FKavriPBDFluidRenderParameters* DepthSplat = MakeRenderParameters();
	DepthSplat->RenderTargets[0] = FRenderTargetBinding(FluidColor, ERenderTargetLoadAction::EClear);
	DepthSplat->RenderTargets.DepthStencil = FDepthStencilBinding(FluidDepth, ERenderTargetLoadAction::EClear, ERenderTargetLoadAction::ENoAction,
		FExclusiveDepthStencil::DepthWrite_StencilNop);
	// Depth writes and the near-or-equal test leave the front particle's depth, and without
	// blending its colour, in each covered pixel.
	AddSplatPass<FKavriPBDFluidSplatDepthPS>(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidSplatDepth"), ShaderMap, DepthSplat,
		TStaticBlendState<>::GetRHI(), TStaticDepthStencilState<true, CF_DepthNearOrEqual>::GetRHI());

	FKavriPBDFluidRenderParameters* ThicknessSplat = MakeRenderParameters();
	ThicknessSplat->RenderTargets[0] = FRenderTargetBinding(Thickness, ERenderTargetLoadAction::EClear);
	// Thickness adds up over the sprites on a pixel, so 0.5 and 0.3 give 0.8. The depth test is
	// off so that particles behind others count too.
	AddSplatPass<FKavriPBDFluidSplatThicknessPS>(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidSplatThickness"), ShaderMap, ThicknessSplat,
		TStaticBlendState<CW_RED, BO_Add, BF_One, BF_One>::GetRHI(), TStaticDepthStencilState<false, CF_Always>::GetRHI());

	// Rounded up, so a width of TileSize + 1 takes two groups across. The shader body skips the
	// pixels of a tile that lie outside the extent.
	const FIntVector GroupCount = FComputeShaderUtils::GetGroupCount(FIntVector(Size.X, Size.Y, 1),
		FIntVector(FKavriPBDFluidTileShader::TileSize, FKavriPBDFluidTileShader::TileSize, 1));
	const auto MakeComputeParameters = [&](const FIntPoint& BlurDir)
	{
		FKavriPBDFluidComputeParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDFluidComputeParameters>();
		Parameters->View = View.ViewUniformBuffer;
		Parameters->DepthFalloff = DepthFalloff;
		Parameters->BlurRadius = FluidBlurRadius;
		Parameters->ViewRectSize = Size;
		Parameters->BlurDir = BlurDir;
		return Parameters;
	};

	const TShaderMapRef<FKavriPBDFluidLinearizeCS> LinearizeShader(ShaderMap);
	// The direction is only a filler here; linearizing does not use it.
	FKavriPBDFluidComputeParameters* Linearize = MakeComputeParameters(FIntPoint(1, 0));
	Linearize->FluidDepthTexture = FluidDepth;
	Linearize->LinearDepthOut = GraphBuilder.CreateUAV(LinearA);
	ClearUnusedGraphResources(LinearizeShader, Linearize);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidLinearize"), LinearizeShader, Linearize, GroupCount);

	// Each iteration reads A and writes B across, then B into A down, so the result ends in A.
	const TShaderMapRef<FKavriPBDFluidBlurCS> BlurShader(ShaderMap);
	// The graph orders the passes by the textures they read and write, so handing the same two
	// back and forth is what chains them.
	const auto AddBlurPass = [&](FRDGEventName Name, const FIntPoint& BlurDir, FRDGTextureRef Input, FRDGTextureRef Output)
	{
		FKavriPBDFluidComputeParameters* Blur = MakeComputeParameters(BlurDir);
		Blur->LinearDepthIn = Input;
		Blur->LinearDepthOut = GraphBuilder.CreateUAV(Output);
		ClearUnusedGraphResources(BlurShader, Blur);
		FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), BlurShader, Blur, GroupCount);
	};
	// With a count of 0 the composite would get the unblurred depth, which is already in LinearA.
	for (int32 Iteration = 0; Iteration < RenderSettings.GetNumBlurIterations(); ++Iteration)
	{
		AddBlurPass(RDG_EVENT_NAME("KavriPBD.FluidBlurX"), FIntPoint(1, 0), LinearA, LinearB);
		AddBlurPass(RDG_EVENT_NAME("KavriPBD.FluidBlurY"), FIntPoint(0, 1), LinearB, LinearA);
	}

	const TShaderMapRef<FKavriPBDFluidCompositePS> CompositeShader(ShaderMap);
	FKavriPBDFluidRenderParameters* Composite = MakeRenderParameters();
	Composite->LinearDepthTexture = LinearA;
	Composite->ThicknessTexture = Thickness;
	Composite->FluidColorTexture = FluidColor;
	Composite->SceneColorCopy = SceneColorCopy;
	// The scene colour is loaded, not cleared, so pixels outside the rectangle and those the
	// shader discards keep the scene.
	Composite->RenderTargets[0] = FRenderTargetBinding(SceneColor, ERenderTargetLoadAction::ELoad);
	ClearUnusedGraphResources(CompositeShader, Composite);
	// No blending: the shader gives the copy back (or discards) where there is no fluid.
	FPixelShaderUtils::AddFullscreenPass(GraphBuilder, ShaderMap, RDG_EVENT_NAME("KavriPBD.FluidComposite"), CompositeShader, Composite, FluidRect,
		TStaticBlendState<>::GetRHI(), TStaticRasterizerState<FM_Solid, CM_None>::GetRHI(), TStaticDepthStencilState<false, CF_Always>::GetRHI(), 0);
}
