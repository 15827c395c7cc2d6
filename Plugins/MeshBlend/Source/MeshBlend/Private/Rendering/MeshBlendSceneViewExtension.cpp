/*
 * Hooks a full-screen blend pass into post-processing. For each view, subscription checks the
 * console variable and the platform and adds a callback; when the renderer calls it,
 * RenderMeshBlend settles the output target and scene textures, and AddMeshBlendPass fills the
 * shader parameters and records the draw in the render graph.
 */
#include "Rendering/MeshBlendSceneViewExtension.h"

#include "CommonRenderResources.h"
#include "DataDrivenShaderPlatformInfo.h"
#include "Engine/Texture2D.h"
#include "HAL/IConsoleManager.h"
#include "PixelShaderUtils.h"
#include "Rendering/MeshBlendShaders.h"
#include "SceneTextureParameters.h"

void FMeshBlendSceneViewExtension::SubscribeToPostProcessingPass(const EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled)
{
	// Subscription is offered pass by pass, so accepting a single pass value keeps the blend from
	// running several times on one view.
	if (uint32(Pass) != 0 || !IsMeshBlendEnabledForView(InView))
	{
		return;
	}
	// CreateRaw holds no reference, so the extension must outlive the callback.
	InOutPassCallbacks.Add(FAfterPassCallbackDelegate::CreateRaw(this, &FMeshBlendSceneViewExtension::RenderMeshBlend));
}

bool FMeshBlendSceneViewExtension::IsMeshBlendEnabledForView(const FSceneView& View)
{
	// The lookup runs once and its pointer is kept, while the value is read on each call, so
	// toggling the variable takes effect on later views.
	static IConsoleVariable* const EnableVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MeshBlend.Enable"));
	if (!EnableVariable || !EnableVariable->GetBool())
	{
		return false;
	}
	// The blend reads the deferred scene textures, which mobile platforms do not keep.
	return !FDataDrivenShaderPlatformInfo::GetIsMobile(GetFeatureLevelShaderPlatform(View.GetFeatureLevel()));
}

FScreenPassTexture FMeshBlendSceneViewExtension::RenderMeshBlend(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs)
{
	const FScreenPassTexture SceneColor = Inputs.GetInput(EPostProcessMaterialInput::SceneColor);
	FScreenPassRenderTarget Output = Inputs.OverrideOutput;
	// A valid override is the target the renderer expects the result in, so it must be used.
	// Otherwise a new target is made, since the pass reads scene colour and cannot write to the
	// same texture.
	if (!Output.IsValid())
	{
		Output = FScreenPassRenderTarget::CreateFromInput(GraphBuilder, SceneColor, View.GetOverwriteLoadAction(), TEXT("MeshBlendRenderTarget"));
	}
	const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures = CreateSceneTextureUniformBuffer(GraphBuilder, View, ESceneTextureSetupMode::All);
	AddMeshBlendPass(GraphBuilder, View, SceneColor, Output, SceneTextures);
	return Output;
}

void FMeshBlendSceneViewExtension::AddMeshBlendPass(FRDGBuilder& GraphBuilder, const FSceneView& View, const FScreenPassTexture& SceneColor, const FScreenPassRenderTarget& Output,
	const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures)
{
	const FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(View.GetFeatureLevel());
	const TShaderMapRef<FMeshBlendShaderPS> PixelShader(ShaderMap, FMeshBlendShaderPS::GetPermutationFromConsoleVariables());

	// Allocated by the graph builder because the pass runs only when the graph executes, after
	// this function has returned.
	FMeshBlendShaderParameters* Parameters = GraphBuilder.AllocParameters<FMeshBlendShaderParameters>();
	const FScreenPassTextureViewportParameters Viewport = GetScreenPassTextureViewportParameters(FScreenPassTextureViewport(SceneColor));
	Parameters->PostProcessOutput = Viewport;
	Parameters->PostProcessInput[0].Viewport = Viewport;
	Parameters->PostProcessInput[0].Texture = SceneColor.Texture;
	// Point sampling returns stored texels without mixing neighbours.
	Parameters->PostProcessInput[0].Sampler = TStaticSamplerState<SF_Point, AM_Clamp, AM_Clamp, AM_Clamp>::GetRHI();

	const FTextureResource* NoiseResource = NoiseTexture ? NoiseTexture->GetResource() : nullptr;
	// Registering needs a real texture, so black stands in while the noise texture is unset or has
	// no RHI resource yet.
	const FTextureRHIRef NoiseRHI = NoiseResource && NoiseResource->TextureRHI ? NoiseResource->TextureRHI : GBlackTexture->TextureRHI;
	Parameters->NoiseTexture = GraphBuilder.RegisterExternalTexture(NoiseRHI, TEXT("MeshBlend_NoiseTexture"));
	Parameters->NoiseTextureSampler = TStaticSamplerState<SF_Bilinear, AM_Wrap, AM_Wrap, AM_Wrap>::GetRHI();
	Parameters->MeshBlend = FMeshBlendShaderPS::GetGlobalDataFromConsoleVariables();
	Parameters->View = View.ViewUniformBuffer;
	Parameters->SceneTexturesStruct = SceneTextures;
	Parameters->RenderTargets[0] = Output.GetRenderTargetBinding();

	// Drops the resources this permutation does not use, so the graph tracks no needless
	// dependencies; it has to follow the last parameter assignment and precede adding the pass.
	ClearUnusedGraphResources(PixelShader, Parameters);
	FPixelShaderUtils::AddFullscreenPass(GraphBuilder, ShaderMap, RDG_EVENT_NAME("MeshBlend"), PixelShader, Parameters, Output.ViewRect);
}
