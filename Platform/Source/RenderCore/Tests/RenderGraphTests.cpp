/*
 * These tests drive the render graph from the outside: each builds a graph on the immediate
 * command list, records uploads and passes, and calls Execute, which lands the uploads first and
 * then runs the pass lambdas in the order they were added. What passes see is copied into locals
 * or readbacks and compared afterwards. Texture creation, region updates and copies are also
 * called directly, outside a graph. The buffer pool and the flag that holds readbacks back are
 * process-wide, so the tests that use them put them in a known state themselves.
 */
#include "CommonRenderResources.h"
#include "GlobalShader.h"
#include "PipelineStateCache.h"
#include "RHIGPUReadback.h"
#include "RenderGraphBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	struct FCopyParameters
	{
		FRDGBufferAccess TargetBuffer;
	};

	FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}
}

TEST(RenderGraph, PassesRunInOrderAtExecuteOnce)
{
	// The event name takes printf-style arguments; the pass name checked below shows the formatted
	// result.
	FRDGBuilder GraphBuilder(CmdList(), RDG_EVENT_NAME("Graph%d", 1));
	TArray<int32> Order;
	// Parameters come from the graph's own allocator, so no test frees them.
	FCopyParameters* Parameters = GraphBuilder.AllocParameters<FCopyParameters>();
	GraphBuilder.AddPass(RDG_EVENT_NAME("First"), Parameters, ERDGPassFlags::Copy, [&](FRHICommandList&) { Order.Add(1); });
	GraphBuilder.AddPass(RDG_EVENT_NAME("Second %d", 2), ERDGPassFlags::Compute, [&](FRHIComputeCommandList&) { Order.Add(2); });
	GraphBuilder.AddPass(RDG_EVENT_NAME("Third"), ERDGPassFlags::None, [&] { Order.Add(3); });
	// Adding a pass only records it: a lambda that ran inside AddPass would already have filled
	// Order.
	EXPECT_TRUE(Order.IsEmpty());

	ASSERT_EQ(GraphBuilder.GetPasses().Num(), 3);
	// The pass keeps the pointer it was given, not a copy, so the addresses must match.
	EXPECT_EQ(GraphBuilder.GetPasses()[0]->GetParameters<FCopyParameters>(), Parameters);
	EXPECT_EQ(GraphBuilder.GetPasses()[1]->Name.Name, TEXT("Second 2"));
	EXPECT_EQ(GraphBuilder.GetPasses()[1]->Flags, ERDGPassFlags::Compute);

	GraphBuilder.Execute();
	// The second call must find nothing left to do; a rerun would give 1, 2, 3, 1, 2, 3.
	GraphBuilder.Execute();
	EXPECT_EQ(Order, (TArray<int32>{1, 2, 3}));
}

TEST(RenderGraph, UploadsLandBeforeThePassesAndOversizedOnesAreRefused)
{
	FRDGBuilder GraphBuilder(CmdList());
	// Four elements of 4 bytes, so the buffer holds 16 bytes.
	FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 4), TEXT("Values"));
	ASSERT_TRUE(Buffer);
	const uint32 Values[4] = {1, 2, 3, 4};
	const uint32 TooMany[5] = {9, 9, 9, 9, 9};
	GraphBuilder.QueueBufferUpload(Buffer, Values, sizeof(Values));
	// 20 bytes for a 16-byte buffer. It is queued after the good upload, so even a version cut
	// down to fit would overwrite the values with nines and show up in Seen.
	GraphBuilder.QueueBufferUpload(Buffer, TooMany, sizeof(TooMany));
	uint32 Seen[4] = {};
	GraphBuilder.AddPass(RDG_EVENT_NAME("Read"), ERDGPassFlags::Readback, [&](FRHICommandList& RHICmdList)
	{
		// The lock is taken inside the pass because the queued upload has reached the buffer only
		// by then.
		const void* Data = RHICmdList.LockBuffer(Buffer->GetRHI(), 0, sizeof(Seen), RLM_ReadOnly);
		ASSERT_TRUE(Data);
		std::memcpy(Seen, Data, sizeof(Seen));
		// One lock at a time, and only inside the buffer.
		EXPECT_EQ(RHICmdList.LockBuffer(Buffer->GetRHI(), 0, 4, RLM_ReadOnly), nullptr);
		RHICmdList.UnlockBuffer(Buffer->GetRHI());
		// The buffer is unlocked again here, so only the range can refuse this lock: offset 4 plus
		// 16 bytes ends at 20, past 16.
		EXPECT_EQ(RHICmdList.LockBuffer(Buffer->GetRHI(), 4, 16, RLM_WriteOnly), nullptr);
	});
	GraphBuilder.Execute();
	EXPECT_EQ(std::memcmp(Seen, Values, sizeof(Values)), 0);

	// A description with no elements gives null instead of an empty buffer.
	EXPECT_EQ(GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 0), TEXT("Empty")), nullptr);
}

TEST(RenderGraph, PooledBuffersOutliveGraphsAndAreReusedOnceUnreferenced)
{
	// The pool is shared by the whole process. Emptying it of unused buffers keeps leftovers of
	// earlier tests from being handed out here in place of the one this test follows.
	FRDGBufferPool::Get().FreeUnusedResources();
	const FRDGBufferDesc Desc = FRDGBufferDesc::CreateStructuredDesc(16, 1000);
	TRefCountPtr<FRDGPooledBuffer> Extracted;
	FRHIBuffer* FirstRHI = nullptr;
	{
		FRDGBuilder GraphBuilder(CmdList());
		FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(Desc, TEXT("Points"));
		FirstRHI = Buffer->GetRHI();
		// The graph stores the address of Extracted and writes through it in Execute, so Extracted
		// must live at least until then.
		GraphBuilder.QueueBufferExtraction(Buffer, &Extracted);
		EXPECT_FALSE(Extracted);
		GraphBuilder.Execute();
	}
	ASSERT_TRUE(Extracted);
	EXPECT_EQ(Extracted->GetRHI(), FirstRHI);
	{
		FRDGBuilder GraphBuilder(CmdList());
		FRDGBufferRef Registered = GraphBuilder.RegisterExternalBuffer(Extracted);
		// Registering the same pooled buffer twice yields one graph buffer, not two that alias the
		// same memory.
		EXPECT_EQ(GraphBuilder.RegisterExternalBuffer(Extracted), Registered);
		EXPECT_EQ(Registered->GetRHI(), FirstRHI);
		// Names are found without regard to case.
		EXPECT_EQ(GraphBuilder.FindBuffer(TEXT("POINTS")), Registered);
		EXPECT_EQ(GraphBuilder.FindBuffer(TEXT("Lines")), nullptr);
		// Held by Extracted: a new graph asking for the same description gets another buffer.
		EXPECT_NE(GraphBuilder.CreateBuffer(Desc, TEXT("Other"))->GetRHI(), FirstRHI);
	}
	// This drops the last outside reference. The graphs that used the buffer have already left
	// their scopes, so the pool may hand it out again.
	Extracted = nullptr;
	FRDGBuilder GraphBuilder(CmdList());
	EXPECT_EQ(GraphBuilder.CreateBuffer(Desc, TEXT("Again"))->GetRHI(), FirstRHI);
	// FirstRHI is in use by "Again" at this point, and this request is for 160 bytes where that
	// buffer was made for 16000.
	EXPECT_NE(GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 10), TEXT("Small"))->GetRHI(), FirstRHI);
}

TEST(RenderGraph, TextureCreationRefusesSizesNoTextureCanHave)
{
	struct FCase
	{
		int32 SizeX;
		int32 SizeY;
		EPixelFormat Format;
		bool bValid;
	};
	// Each case is width, height, format and whether creation should succeed. The DXT formats
	// store blocks of 4 by 4 texels, so 6 is refused as a width and as a height while 8 by 4
	// passes. The last case has 2^32 texels of 16 bytes, a count that no longer fits in 32 bits.
	const FCase Cases[] = {
		{4, 4, PF_R32_UINT, true},
		{0, 4, PF_R32_UINT, false},
		{4, -1, PF_R32_UINT, false},
		{8, 4, PF_DXT1, true},
		{6, 4, PF_DXT1, false},
		{8, 6, PF_DXT5, false},
		{4, 4, PF_Unknown, false},
		{65536, 65536, PF_A32B32G32R32F, false},
	};
	for (const FCase& Case : Cases)
	{
		const FTextureRHIRef Texture = RHICreateTexture2D(Case.SizeX, Case.SizeY, Case.Format, TEXT("T"));
		EXPECT_EQ(Texture.IsValid(), Case.bValid) << Case.SizeX << "x" << Case.SizeY << " format " << int32(Case.Format);
	}
	FRDGBuilder GraphBuilder(CmdList());
	FRDGTextureRef Texture = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(8, 8), PF_G8), TEXT("Mask"));
	ASSERT_TRUE(Texture);
	EXPECT_EQ(GraphBuilder.FindTexture(TEXT("mask")), Texture);
	// The graph recognises the RHI texture behind one of its own textures and returns that entry
	// instead of adding a second.
	EXPECT_EQ(GraphBuilder.RegisterExternalTexture(FTextureRHIRef(Texture->GetRHI())), Texture);
}

TEST(RenderGraph, RegionUpdatesAndCopiesWriteOnlyInsideTheirTextures)
{
	const FTextureRHIRef Texture = RHICreateTexture2D(4, 4, PF_R32_UINT, TEXT("Grid"));
	const uint32 Source[6] = {1, 2, 3, 4, 5, 6};
	// Two rows of 3 texels from a source with a 3-texel pitch, at (1, 2).
	RHIUpdateTexture2D(Texture, 0, FUpdateTextureRegion2D(1, 2, 0, 0, 3, 2), 12, reinterpret_cast<const uint8*>(Source));
	// This points at the texture's live memory, so the later comparisons through Texels also see
	// whatever the following updates write.
	const uint32* Texels = reinterpret_cast<const uint32*>(Texture->GetData());
	// Row 2 starts at index 8 and row 3 at 12; with X = 1 the two source rows land at 9 to 11 and
	// 13 to 15.
	const uint32 Expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6};
	EXPECT_EQ(std::memcmp(Texels, Expected, sizeof(Expected)), 0);

	// Each region leaves the 4 by 4 texture in its own way: 2 + 3 = 5 columns, row 4 where the
	// last is 3, and an X that wraps to 1 when the width of 2 is added in 32 bits, which a plain
	// sum check would accept.
	const FUpdateTextureRegion2D Outside[] = {
		FUpdateTextureRegion2D(2, 0, 0, 0, 3, 1),
		FUpdateTextureRegion2D(0, 4, 0, 0, 1, 1),
		FUpdateTextureRegion2D(0xFFFFFFFF, 0, 0, 0, 2, 1),
	};
	for (const FUpdateTextureRegion2D& Region : Outside)
	{
		RHIUpdateTexture2D(Texture, 0, Region, 12, reinterpret_cast<const uint8*>(Source));
	}
	// The region itself would fit; only the mip index 1 is out of range for this texture.
	RHIUpdateTexture2D(Texture, 1, FUpdateTextureRegion2D(0, 0, 0, 0, 1, 1), 4, reinterpret_cast<const uint8*>(Source));
	EXPECT_EQ(std::memcmp(Texels, Expected, sizeof(Expected)), 0);

	const FTextureRHIRef Big = RHICreateTexture2D(8, 2, PF_R32_UINT, TEXT("Big"));
	// Copies the whole bottom row of Texture, {0, 4, 5, 6}, to (4, 1) in Big. Big is 8 texels
	// wide, so the row starts at index 1 * 8 + 4 = 12.
	FRHICopyTextureInfo Row;
	Row.SourcePositionY = 3;
	Row.DestPositionX = 4;
	Row.DestPositionY = 1;
	Row.SizeX = 4;
	Row.SizeY = 1;
	CmdList().CopyTexture(Texture, Big, Row);
	const uint32* BigTexels = reinterpret_cast<const uint32*>(Big->GetData());
	EXPECT_EQ(BigTexels[12], 0u);
	EXPECT_EQ(BigTexels[13], 4u);
	EXPECT_EQ(BigTexels[15], 6u);

	FRHICopyTextureInfo TooWide = Row;
	// 5 + 4 = 9 columns in a texture of 8, so the copy is refused.
	TooWide.DestPositionX = 5;
	CmdList().CopyTexture(Texture, Big, TooWide);
	EXPECT_EQ(BigTexels[12], 0u);
	// Same size and same 4 bytes per texel as Big; only the format differs, and that alone stops
	// the copy.
	const FTextureRHIRef OtherFormat = RHICreateTexture2D(8, 2, PF_R32_FLOAT, TEXT("Float"));
	CmdList().CopyTexture(Texture, OtherFormat, Row);
	EXPECT_EQ(reinterpret_cast<const uint32*>(OtherFormat->GetData())[13], 0u);
}

TEST(RenderGraph, ReadbackIsACopyThatATestCanHoldBack)
{
	FRDGBuilder GraphBuilder(CmdList());
	FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateByteAddressDesc(8), TEXT("Counters"));
	const uint32 Values[2] = {7, 8};
	GraphBuilder.QueueBufferUpload(Buffer, Values, sizeof(Values));
	FRHIGPUBufferReadback Readback(TEXT("Counters"));
	// The lambda captures Readback and Buffer by reference, so both have to stay alive until
	// Execute has run it.
	GraphBuilder.AddPass(RDG_EVENT_NAME("Readback"), ERDGPassFlags::Readback, [&](FRHICommandList& RHICmdList) { Readback.EnqueueCopy(RHICmdList, Buffer->GetRHI()); });
	EXPECT_FALSE(Readback.IsReady());

	// While this is set, readbacks report not ready even after their copy has run. It is global
	// and must be cleared again, or later readbacks would never become ready.
	GRHIHoldGPUReadbacks = true;
	GraphBuilder.Execute();
	// The copy is taken at execution: a later write does not reach it.
	Buffer->GetRHI()->GetData()[0] = 99;
	EXPECT_FALSE(Readback.IsReady());
	// Locking a readback that is not ready gives null; it does not wait.
	EXPECT_EQ(Readback.Lock(8), nullptr);
	GRHIHoldGPUReadbacks = false;
	ASSERT_TRUE(Readback.IsReady());
	// Only 8 bytes were copied, so asking for 9 fails although the readback is ready.
	EXPECT_EQ(Readback.Lock(9), nullptr);
	const uint32* Data = static_cast<const uint32*>(Readback.Lock(8));
	ASSERT_TRUE(Data);
	EXPECT_EQ(Data[0], 7u);
	EXPECT_EQ(Data[1], 8u);
	Readback.Unlock();
}

namespace
{
	class FTestDrawVS : public FGlobalShader
	{
		DECLARE_GLOBAL_SHADER(FTestDrawVS);
	};
	// The entry point name given here is what the draw record is checked against later, through
	// the shader's type.
	IMPLEMENT_GLOBAL_SHADER(FTestDrawVS, "/Engine/Test.usf", "MainVS", SF_Vertex);

	// Value stands for ordinary shader data; RenderTargets is where the raster pass finds its
	// targets.
	struct FTestDrawParameters
	{
		int32 Value = 0;
		FRenderTargetBindingSlots RenderTargets;
	};
}

TEST(RenderGraph, RasterPassesRecordTheirTargetsAndDrawsWithCopiedParameters)
{
	FRDGBuilder GraphBuilder(CmdList());
	FRDGTextureRef Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(4, 4), PF_R32_UINT), TEXT("Color"));
	FTestDrawParameters* Parameters = GraphBuilder.AllocParameters<FTestDrawParameters>();
	Parameters->Value = 7;
	Parameters->RenderTargets[0] = FRenderTargetBinding(Color, ERenderTargetLoadAction::ELoad);
	// The lambda captures the pointer, not the struct, so it reads Value when the pass runs. The
	// returned pass is kept by reference to inspect what it records.
	FRDGPass& Pass = GraphBuilder.AddPass(RDG_EVENT_NAME("Draw"), Parameters, ERDGPassFlags::Raster, [Parameters](FRHICommandList& RHICmdList)
	{
		FGraphicsPipelineStateInitializer GraphicsPSOInit;
		// Fills the target part of the initializer from the running pass, so it has to come before
		// the pipeline state is set.
		RHICmdList.ApplyCachedRenderTargets(GraphicsPSOInit);
		RHICmdList.SetViewport(1.f, 2.f, 0.f, 3.f, 4.f, 1.f);
		GraphicsPSOInit.BlendState = TStaticBlendStateWriteMask<CW_RGB, CW_RGBA>::GetRHI();
		GraphicsPSOInit.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
		// Depth is reversed, with nearer meaning larger, so "near or equal" is recorded as
		// CF_GreaterEqual.
		GraphicsPSOInit.DepthStencilState = TStaticDepthStencilState<true, CF_DepthNearOrEqual>::GetRHI();
		GraphicsPSOInit.BoundShaderState.VertexDeclarationRHI = GEmptyVertexDeclaration.VertexDeclarationRHI;
		TShaderMapRef<FTestDrawVS> VertexShader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		GraphicsPSOInit.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
		SetGraphicsPipelineState(RHICmdList, GraphicsPSOInit, 0);
		SetShaderParameters(RHICmdList, VertexShader, VertexShader.GetVertexShader(), *Parameters);
		// Base vertex 0, first instance 0, 4 vertices, start index 0, 2 primitives, 3 instances;
		// the record below is checked against these.
		RHICmdList.DrawIndexedPrimitive(GTwoTrianglesIndexBuffer.IndexBufferRHI, 0, 0, 4, 0, 2, 3);
	});
	// The targets are taken from the parameters when the pass is added, so they can be read before
	// Execute.
	EXPECT_EQ(Pass.RenderTargets[0].GetTexture(), Color);
	EXPECT_EQ(Pass.RenderTargets[0].LoadAction, ERenderTargetLoadAction::ELoad);
	// A draw outside a graph is not recorded anywhere.
	CmdList().DrawPrimitive(0, 1, 1);
	EXPECT_TRUE(Pass.Draws.IsEmpty());

	GraphBuilder.Execute();
	ASSERT_EQ(Pass.Draws.Num(), 1);
	const FRHIDrawRecord& Draw = Pass.Draws[0];
	EXPECT_EQ(Draw.Viewport.MinX, 1.f);
	EXPECT_EQ(Draw.Viewport.MaxY, 4.f);
	EXPECT_EQ(Draw.NumInstances, 3u);
	EXPECT_EQ(Draw.NumPrimitives, 2u);
	EXPECT_EQ(Draw.NumVertices, 4u);
	ASSERT_EQ(Draw.IndexBuffer, GTwoTrianglesIndexBuffer.IndexBufferRHI);
	const uint16* Indices = reinterpret_cast<const uint16*>(Draw.IndexBuffer->GetData());
	// Two triangles, 0-1-3 and 0-3-2, which share the edge from 0 to 3 and so cover a quad with
	// four vertices.
	EXPECT_EQ((TArray<uint16>{Indices[0], Indices[1], Indices[2], Indices[3], Indices[4], Indices[5]}), (TArray<uint16>{0, 1, 3, 0, 3, 2}));
	EXPECT_EQ(FString(Draw.PipelineState.BoundShaderState.VertexShaderRHI->GetType()->FunctionName), TEXT("MainVS"));
	const FRHIBlendState& Blend = *Draw.PipelineState.BlendState;
	EXPECT_TRUE(Blend.bUseIndependentRenderTargetBlendStates);
	EXPECT_EQ(Blend.RenderTargets[0].ColorWriteMask, CW_RGB);
	EXPECT_EQ(Blend.RenderTargets[1].ColorWriteMask, CW_RGBA);
	// Targets beyond the two masks given to the template write nothing.
	EXPECT_EQ(Blend.RenderTargets[2].ColorWriteMask, CW_NONE);
	EXPECT_EQ(Draw.PipelineState.DepthStencilState->DepthTest, CF_GreaterEqual);
	// The parameters were copied when bound: a later change does not reach the record.
	Parameters->Value = 8;
	ASSERT_TRUE(Draw.GetVertexParameters<FTestDrawParameters>());
	EXPECT_EQ(Draw.GetVertexParameters<FTestDrawParameters>()->Value, 7);
	// No pixel shader was bound, so there are no pixel parameters to return.
	EXPECT_FALSE(Draw.GetPixelParameters<FTestDrawParameters>());
}

TEST(RenderGraph, TextureReadbackPadsRowsAndGivesTheirPitchInTexels)
{
	FTextureRHIRef Texture = RHICreateTexture2D(3, 2, PF_G16, TEXT("Heights"));
	ASSERT_TRUE(Texture);
	EXPECT_EQ(Texture->GetDesc().SizeX, 3);
	EXPECT_EQ(Texture->GetDesc().Format, PF_G16);
	const uint16 Values[6] = {1, 2, 3, 4, 5, 6};
	// The texture's own rows are tightly packed, 6 bytes each, so one copy of 12 bytes fills both.
	std::memcpy(Texture->GetData(), Values, sizeof(Values));

	FRHIGPUTextureReadback Readback(TEXT("Heights"));
	int32 Pitch = -1;
	EXPECT_EQ(Readback.Lock(Pitch), nullptr) << "nothing copied yet";
	Readback.EnqueueCopy(CmdList(), Texture.GetReference());
	// Set only after the copy was taken: the flag is looked at on each poll, not when the copy is
	// enqueued.
	GRHIHoldGPUReadbacks = true;
	EXPECT_FALSE(Readback.IsReady());
	GRHIHoldGPUReadbacks = false;
	const uint16* Rows = static_cast<const uint16*>(Readback.Lock(Pitch));
	ASSERT_TRUE(Rows);
	// A row of 3 texels takes 6 bytes and is padded to 256. Lock gives the pitch in texels, so 256
	// / 2 = 128, and the second row starts at Rows[128].
	EXPECT_EQ(Pitch, 128) << "rows of 256 bytes";
	EXPECT_EQ(Rows[2], 3);
	EXPECT_EQ(Rows[Pitch], 4);
	EXPECT_EQ(Rows[Pitch + 2], 6);
	Readback.Unlock();

	FRHIGPUTextureReadback Compressed(TEXT("Blocks"));
	// The copy is requested but takes nothing, so this readback stays not ready with no flag
	// holding it.
	Compressed.EnqueueCopy(CmdList(), RHICreateTexture2D(4, 4, PF_DXT1, TEXT("Blocks")).GetReference());
	EXPECT_FALSE(Compressed.IsReady()) << "block-compressed textures are not read back";
}
