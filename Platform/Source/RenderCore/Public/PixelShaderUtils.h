#pragma once

#include "CoreTypes.h"
#include "CommonRenderResources.h"
#include "GlobalShader.h"
#include "Math/IntRect.h"
#include "PipelineStateCache.h"
#include "RHIStaticStates.h"

// Full-screen pixel-shader passes: one triangle that covers the viewport, drawn by the screen
// vertex shader with the pixel shader and its parameters.
//
// 	FPixelShaderUtils::AddFullscreenPass(GraphBuilder, ShaderMap, RDG_EVENT_NAME("Blur"), PixelShader, Parameters, Output.ViewRect);
//
// Without states of its own the pass draws with the default full-screen pipeline: no blending
// (all channels written), solid fill without culling, no depth test or write. The pass keeps its
// parameters' render targets; the draw is recorded when the graph executes.
class FScreenVertexShaderVS : public FGlobalShader
{
	DECLARE_GLOBAL_SHADER(FScreenVertexShaderVS);
};

// Shader parameters the shader does not read are released here; the stand-in keeps them all.
template<typename ShaderRefType, typename ParameterStructType>
void ClearUnusedGraphResources(const ShaderRefType& Shader, ParameterStructType* Parameters)
{
}

struct FPixelShaderUtils
{
	static void InitFullscreenPipelineState(FRHICommandList& RHICmdList, const FGlobalShaderMap* GlobalShaderMap, FRHIPixelShader* PixelShader, FGraphicsPipelineStateInitializer& GraphicsPSOInit)
	{
		GraphicsPSOInit.BlendState = TStaticBlendStateWriteMask<CW_RGBA>::GetRHI();
		GraphicsPSOInit.RasterizerState = TStaticRasterizerState<>::GetRHI();
		GraphicsPSOInit.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
		GraphicsPSOInit.BoundShaderState.VertexDeclarationRHI = GEmptyVertexDeclaration.VertexDeclarationRHI;
		GraphicsPSOInit.BoundShaderState.VertexShaderRHI = TShaderMapRef<FScreenVertexShaderVS>(GlobalShaderMap).GetVertexShader();
		GraphicsPSOInit.BoundShaderState.PixelShaderRHI = PixelShader;
		GraphicsPSOInit.PrimitiveType = PT_TriangleList;
	}

	static void DrawFullscreenTriangle(FRHICommandList& RHICmdList, uint32 InstanceCount = 1)
	{
		RHICmdList.DrawPrimitive(0, 1, InstanceCount);
	}

	// A raster pass named PassName over Viewport (depth 0 to 1); null states keep the defaults above.
	template<typename PixelShaderType, typename ParameterStructType>
	static FRDGPass& AddFullscreenPass(FRDGBuilder& GraphBuilder, const FGlobalShaderMap* GlobalShaderMap, FRDGEventName PassName,
		const TShaderMapRef<PixelShaderType>& PixelShader, ParameterStructType* Parameters, const FIntRect& Viewport,
		FRHIBlendState* BlendState = nullptr, FRHIRasterizerState* RasterizerState = nullptr, FRHIDepthStencilState* DepthStencilState = nullptr,
		uint32 StencilRef = 0)
	{
		return GraphBuilder.AddPass(MoveTemp(PassName), Parameters, ERDGPassFlags::Raster,
			[GlobalShaderMap, PixelShader, Parameters, Viewport, BlendState, RasterizerState, DepthStencilState, StencilRef](FRHICommandList& RHICmdList)
			{
				FGraphicsPipelineStateInitializer GraphicsPSOInit;
				InitFullscreenPipelineState(RHICmdList, GlobalShaderMap, PixelShader.GetPixelShader(), GraphicsPSOInit);
				GraphicsPSOInit.BlendState = BlendState ? BlendState : GraphicsPSOInit.BlendState;
				GraphicsPSOInit.RasterizerState = RasterizerState ? RasterizerState : GraphicsPSOInit.RasterizerState;
				GraphicsPSOInit.DepthStencilState = DepthStencilState ? DepthStencilState : GraphicsPSOInit.DepthStencilState;
				RHICmdList.SetViewport(float(Viewport.Min.X), float(Viewport.Min.Y), 0.0f, float(Viewport.Max.X), float(Viewport.Max.Y), 1.0f);
				SetGraphicsPipelineState(RHICmdList, GraphicsPSOInit, StencilRef);
				SetShaderParameters(RHICmdList, PixelShader, PixelShader.GetPixelShader(), *Parameters);
				DrawFullscreenTriangle(RHICmdList);
			});
	}
};
