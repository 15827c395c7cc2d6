/*
 * Draws debug points and lines into the scene as instanced quads, one instance per record. For
 * each view, AddPointsPass and AddLinesPass take the manager's render slot, let PrepareBuffer
 * bring its GPU buffer up to date, bind the scene targets and add a raster pass. The slot outlives
 * the frame, so an unchanged array is uploaded once and then shared by later views and frames. The
 * slots are used without a lock and belong to the render thread.
 */
#include "Render/VoxelDebugDrawPasses.h"

#include "CommonRenderResources.h"
#include "PipelineStateCache.h"
#include "RHIStaticStates.h"
#include "Render/VoxelBufferPool.h"
#include "Render/VoxelDebugDrawer.h"

// The path and entry point names in these four lines must match the shader source, or the shaders
// won't compile.
IMPLEMENT_GLOBAL_SHADER(FVoxelDebugPointVS, "/Plugin/Dized/VoxelDebugDraw.usf", "PointVS", SF_Vertex);
IMPLEMENT_GLOBAL_SHADER(FVoxelDebugPointPS, "/Plugin/Dized/VoxelDebugDraw.usf", "PointPS", SF_Pixel);
IMPLEMENT_GLOBAL_SHADER(FVoxelDebugLineVS, "/Plugin/Dized/VoxelDebugDraw.usf", "LineVS", SF_Vertex);
IMPLEMENT_GLOBAL_SHADER(FVoxelDebugLinePS, "/Plugin/Dized/VoxelDebugDraw.usf", "LinePS", SF_Pixel);

namespace
{
	// The record's bytes are read as whole float4 elements: a point is one, a line two.
	constexpr uint32 BytesPerElement = 16;

	// Returns null when there is nothing to draw, and then also lets go of the pooled buffer.
	// Otherwise the buffer grows when it is too small but is kept when the record count drops, so
	// it may hold stale elements past the end; the instance count keeps them from being drawn.
	template<typename RecordType>
	FRDGBufferRef PrepareBuffer(FRDGBuilder& GraphBuilder, FVoxelDebugDrawerWorldManager::TRenderSlot<RecordType>& Slot, const TCHAR* Name)
	{
		const int32 NumRecords = Slot.CurrentArray ? Slot.CurrentArray->Num() : 0;
		if (NumRecords == 0)
		{
			Slot.PooledBuffer = nullptr;
			Slot.UploadedArray = nullptr;
			return nullptr;
		}
		// Three points take 3 elements and three lines take 6.
		const uint32 NumElements = uint32(NumRecords) * uint32(sizeof(RecordType) / BytesPerElement);
		if (!Slot.PooledBuffer || Slot.PooledBuffer->GetDesc().NumElements < NumElements)
		{
			FRDGBufferRef Created = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(BytesPerElement, NumElements), Name);
			if (!Created)
			{
				return nullptr;
			}
			Slot.PooledBuffer = Created->GetPooledBuffer();
			// A new buffer holds none of the old array's bytes.
			Slot.UploadedArray = nullptr;
		}
		FRDGBufferRef Buffer = GraphBuilder.RegisterExternalBuffer(Slot.PooledBuffer, Name);
		// Arrays are compared by identity, so new content must arrive as a new array; editing
		// CurrentArray in place would not be uploaded. Pinning yields null once the old array is
		// gone, so a new array at the same address isn't mistaken for it.
		if (Slot.UploadedArray.Pin() != Slot.CurrentArray)
		{
			Slot.UploadedArray = Slot.CurrentArray;
			// Passing the array as Owner as well keeps its bytes alive until the pass runs, even
			// if the slot gets a new array first.
			FVoxelUtilities::UploadBuffer(GraphBuilder, Buffer, Slot.CurrentArray->GetData(), int64(NumRecords) * int64(sizeof(RecordType)), Slot.CurrentArray);
		}
		return Buffer;
	}

	template<typename PixelParametersType>
	void SetRenderTargets(PixelParametersType& Parameters, const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures)
	{
		const FSceneTextureUniformParameters* Textures = SceneTextures ? SceneTextures->GetParameters() : nullptr;
		if (!Textures)
		{
			return;
		}
		// Loading instead of clearing keeps the scene rendered so far, and the loaded depth lets
		// it hide the shapes.
		Parameters.RenderTargets[0] = FRenderTargetBinding(Textures->SceneColorTexture, ERenderTargetLoadAction::ELoad);
		if (Textures->GBufferBTexture)
		{
			Parameters.RenderTargets[1] = FRenderTargetBinding(Textures->GBufferBTexture, ERenderTargetLoadAction::ELoad);
		}
		Parameters.RenderTargets.DepthStencil = FDepthStencilBinding(
			Textures->SceneDepthTexture,
			ERenderTargetLoadAction::ELoad,
			ERenderTargetLoadAction::ELoad,
			FExclusiveDepthStencil::DepthWrite_StencilWrite);
	}

	// The lambda runs after this function has returned, so it captures the view rectangle by value
	// and parameters that the graph allocated.
	template<typename VertexShaderType, typename PixelShaderType>
	void AddDrawPass(FRDGBuilder& GraphBuilder, const FSceneView& View, const typename PixelShaderType::FParameters* PassParameters, const uint32 NumInstances)
	{
		const FIntRect ViewRect = View.UnscaledViewRect;
		GraphBuilder.AddPass(RDG_EVENT_NAME(""), PassParameters, ERDGPassFlags::Raster, [PassParameters, ViewRect, NumInstances](FRHICommandList& RHICmdList)
		{
			FGraphicsPipelineStateInitializer GraphicsPSOInit;
			// Fills in the formats of the bound targets, which the pipeline state must match, so
			// it has to precede SetGraphicsPipelineState.
			RHICmdList.ApplyCachedRenderTargets(GraphicsPSOInit);
			RHICmdList.SetViewport(float(ViewRect.Min.X), float(ViewRect.Min.Y), 0.f, float(ViewRect.Max.X), float(ViewRect.Max.Y), 1.f);

			// The scene colour's alpha is left alone; the second target takes all four channels.
			GraphicsPSOInit.BlendState = TStaticBlendStateWriteMask<CW_RGB, CW_RGBA, CW_RGBA, CW_RGBA, CW_RGBA, CW_RGBA, CW_RGBA, CW_RGBA>::GetRHI();
			// Without culling, a quad shows whichever way its corners wind on screen.
			GraphicsPSOInit.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
			GraphicsPSOInit.DepthStencilState = TStaticDepthStencilState<true, CF_DepthNearOrEqual>::GetRHI();
			// No vertex stream is bound: the vertex shader gets its records from the buffer view
			// in Common.
			GraphicsPSOInit.BoundShaderState.VertexDeclarationRHI = GEmptyVertexDeclaration.VertexDeclarationRHI;

			const TShaderMapRef<VertexShaderType> VertexShader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
			const TShaderMapRef<PixelShaderType> PixelShader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
			GraphicsPSOInit.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
			GraphicsPSOInit.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
			GraphicsPSOInit.PrimitiveType = PT_TriangleList;
			SetGraphicsPipelineState(RHICmdList, GraphicsPSOInit, 0);

			SetShaderParameters(RHICmdList, VertexShader, VertexShader.GetVertexShader(), PassParameters->Common);
			SetShaderParameters(RHICmdList, PixelShader, PixelShader.GetPixelShader(), *PassParameters);

			// Four vertices and two triangles form the quad, repeated for each record.
			RHICmdList.DrawIndexedPrimitive(GTwoTrianglesIndexBuffer.IndexBufferRHI, 0, 0, 4, 0, 2, NumInstances);
		});
	}
}

// Writes outward unit normals of the left, right, top and bottom sides, in that order. A point is
// inside the left side when clip w + x >= 0, so adding those matrix columns gives the inward
// normal, which is then negated. With a 90 degree square projection the left sum is (1, 0, 1) and
// the result (-0.707, 0, -0.707, 1). The last component is a constant, not a plane distance, as
// the matrix's translation row is not read.
void FVoxelDebugDrawPasses::GetFrustumSidePlanes(const FMatrix& ProjectionMatrix, FVector4f OutPlanes[4])
{
	const auto Column = [&](const int32 Index)
	{
		return FVector(ProjectionMatrix.M[0][Index], ProjectionMatrix.M[1][Index], ProjectionMatrix.M[2][Index]);
	};
	const FVector Sides[4] = {
		Column(3) + Column(0),
		Column(3) - Column(0),
		Column(3) - Column(1),
		Column(3) + Column(1),
	};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		const FVector3f Side(float(Sides[Index].X), float(Sides[Index].Y), float(Sides[Index].Z));
		const float SquaredLength = Side.X * Side.X + Side.Y * Side.Y + Side.Z * Side.Z;
		// The square of the engine's 1e-5 delta, in float.
		if (SquaredLength <= 9.999999439624929e-11f)
		{
			// A side too short to normalise gets a zero normal instead of a division by almost
			// zero.
			OutPlanes[Index] = FVector4f(0.f, 0.f, 0.f, 1.f);
			continue;
		}
		const float Length = FMath::Sqrt(SquaredLength);
		OutPlanes[Index] = FVector4f(-Side.X / Length, -Side.Y / Length, -Side.Z / Length, 1.f);
	}
}

void FVoxelDebugDrawPasses::AddPointsPass(FRDGBuilder& GraphBuilder, const FSceneView& View, FVoxelDebugDrawerWorldManager& Manager, const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures)
{
	FVoxelDebugDrawerWorldManager::TRenderSlot<FVoxelDebugPoint>& Slot = Manager.GetPointData_RenderThread();
	const FRDGBufferRef Buffer = PrepareBuffer(GraphBuilder, Slot, TEXT("VoxelDebugDraw.Points"));
	if (!Buffer)
	{
		return;
	}
	FVoxelDebugPointPS::FParameters* PassParameters = GraphBuilder.AllocParameters<FVoxelDebugPointPS::FParameters>();
	SetRenderTargets(*PassParameters, SceneTextures);
	PassParameters->Common.View = View.ViewUniformBuffer;
	// The format is four 32-bit floats, so one element of the view is BytesPerElement long.
	PassParameters->Common.PointDataBuffer = GraphBuilder.CreateSRV(Buffer, PF_A32B32G32R32F);
	AddDrawPass<FVoxelDebugPointVS, FVoxelDebugPointPS>(GraphBuilder, View, PassParameters, uint32(Slot.CurrentArray->Num()));
}

void FVoxelDebugDrawPasses::AddLinesPass(FRDGBuilder& GraphBuilder, const FSceneView& View, FVoxelDebugDrawerWorldManager& Manager, const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures)
{
	FVoxelDebugDrawerWorldManager::TRenderSlot<FVoxelDebugLine>& Slot = Manager.GetLineData_RenderThread();
	const FRDGBufferRef Buffer = PrepareBuffer(GraphBuilder, Slot, TEXT("VoxelDebugDraw.Lines"));
	// Lines are drawn only for views with exactly four frustum planes. PrepareBuffer has already
	// run by then, so the slot stays current for other views.
	if (!Buffer || View.ViewFrustum.Planes.Num() != 4)
	{
		return;
	}
	FVoxelDebugLinePS::FParameters* PassParameters = GraphBuilder.AllocParameters<FVoxelDebugLinePS::FParameters>();
	SetRenderTargets(*PassParameters, SceneTextures);
	PassParameters->Common.View = View.ViewUniformBuffer;
	PassParameters->Common.LineDataBuffer = GraphBuilder.CreateSRV(Buffer, PF_A32B32G32R32F);
	GetFrustumSidePlanes(View.ViewMatrices.GetProjectionMatrix(), PassParameters->Common.FrustumPlanes);
	AddDrawPass<FVoxelDebugLineVS, FVoxelDebugLinePS>(GraphBuilder, View, PassParameters, uint32(Slot.CurrentArray->Num()));
}
