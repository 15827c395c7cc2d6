/*
 * Tests how debug points and lines get from a world's drawers into the render graph of its views.
 * Shapes are drawn on the game thread, Rebuild turns them into the arrays of the world's manager,
 * and Render runs a frame in which the scene view extension adds copy and raster passes. The tests
 * then inspect the recorded passes and the GPU buffers that the manager keeps between frames.
 * Rebuild must come before Render for new shapes to show, and the frame must outlive every look at
 * its passes.
 */
#include "Render/VoxelDebugDrawPasses.h"

#include "Containers/Ticker.h"
#include "Engine/World.h"
#include "Math/PerspectiveMatrix.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "SceneInterface.h"
#include "SceneRendering.h"
#include "Render/VoxelDebugDrawer.h"
#include "Tasks/VoxelTaskContext.h"
#include "Singletons/VoxelSingletonManager.h"
#include "VoxelDebugDrawTestUtilities.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// One world with its manager, rendered through the renderer stand-in into one view.
	struct FTestWorld
	{
		UWorld* World = nullptr;
		TSharedPtr<FVoxelDebugDrawerWorldManager> Manager;
		TUniquePtr<FSceneInterface> Scene;
		TUniquePtr<FSceneViewFamily> Family;
		FSceneView View;

		// Four planes are the sides of a view without a far plane, the one count for which lines
		// are drawn; a test passes another to see them skipped.
		explicit FTestWorld(const int32 NumFrustumPlanes = 4)
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Manager = FVoxelDebugDrawerWorldManager::Get(World);
			Scene = MakeUnique<FSceneInterface>(World);
			Family = MakeUnique<FSceneViewFamily>(Scene.Get());
			View.Family = Family.Get();
			// Marks the view as one of the renderer's own; without it no debug pass is added.
			View.bIsViewInfo = true;
			View.UnscaledViewRect = FIntRect(0, 0, 64, 32);
			// 90 degrees across, twice as wide as high, no far plane.
			View.ViewMatrices.ProjectionMatrix = FPerspectiveMatrix(UE_PI / 4, 2.0, 1.0, 10.0);
			View.ViewFrustum.Planes.SetNum(NumFrustumPlanes);
			View.ViewUniformBuffer = TUniformBufferRef<FViewUniformShaderParameters>::CreateUniformBufferImmediate(FViewUniformShaderParameters(), UniformBuffer_SingleFrame);
			// The family keeps the address of the View member, so this object must stay where it
			// was constructed and not be copied or moved.
			Family->Views.Add(&View);
		}
		~FTestWorld()
		{
			// Gives up this struct's hold on the manager before the world it belongs to is
			// destroyed.
			Manager.Reset();
			World->DestroyWorld(false);
		}

		// A shape drawn with OneFrame is in the first rebuild after it and gone from the next; the
		// other shapes are not affected by that.
		void Rebuild() const
		{
			RebuildDebugDraws(*Manager);
		}
	};

	// The passes one family added, kept after the graph ran.
	struct FRenderedFrame
	{
		// Owns the passes, draws and graph buffers the tests look at. Pointers taken from a frame
		// are valid as long as this builder lives.
		TUniquePtr<FRDGBuilder> GraphBuilder;
		FRDGTextureRef Color = nullptr;
		FRDGTextureRef Depth = nullptr;
		FRDGTextureRef GBufferB = nullptr;

		TArray<const FRDGPass*> Passes(const ERDGPassFlags Flags) const
		{
			TArray<const FRDGPass*> Result;
			for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder->GetPasses())
			{
				// Compares for equality and not for a shared bit: a pass with a further flag set
				// would not be listed.
				if (Pass->Flags == Flags)
				{
					Result.Add(Pass.Get());
				}
			}
			return Result;
		}
		// Finds the pass by the entry point of its vertex shader. A pass qualifies with exactly
		// one draw, so callers may use Draws[0]; the result is null when nothing matches and has
		// to be checked first.
		const FRDGPass* RasterPass(const TCHAR* VertexEntryPoint) const
		{
			for (const FRDGPass* Pass : Passes(ERDGPassFlags::Raster))
			{
				if (Pass->Draws.Num() == 1 && FString(Pass->Draws[0].PipelineState.BoundShaderState.VertexShaderRHI->GetType()->FunctionName) == VertexEntryPoint)
				{
					return Pass;
				}
			}
			return nullptr;
		}
	};

	class VoxelDebugDrawPassesTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The module's singleton manager makes its scene view extension at the first core tick.
			FTSTicker::GetCoreTicker().Tick(0.f);
			// Without the extension no pass would be added at all, and the tests that expect none
			// would succeed for the wrong reason.
			ASSERT_TRUE(FVoxelSingletonManager::Get() && FVoxelSingletonManager::Get()->GetSceneViewExtension());
			SetRenderingEnabled(true);
		}
		void TearDown() override
		{
			// Switches rendering off instead of restoring an earlier state, so a later test that
			// needs it has to turn it on itself.
			SetRenderingEnabled(false);
		}

		static void Render(FRenderedFrame& Frame, const FTestWorld& TestWorld)
		{
			FSceneRenderer::SetupViewFamily(*TestWorld.Family);
			// The command captures Frame and TestWorld by reference and runs on the render thread.
			// That works because the flush at the end waits for it before this function returns.
			ENQUEUE_RENDER_COMMAND(RenderDebugDraws)([&](FRHICommandListImmediate& RHICmdList)
			{
				Frame.GraphBuilder = MakeUnique<FRDGBuilder>(RHICmdList);
				FRDGBuilder& GraphBuilder = *Frame.GraphBuilder;
				Frame.Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_A32B32G32R32F), TEXT("SceneColor"));
				Frame.Depth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_R32_FLOAT), TEXT("SceneDepth"));
				Frame.GBufferB = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(64, 32), PF_B8G8R8A8), TEXT("GBufferB"));
				FSceneRenderer::Render_RenderThread(GraphBuilder, *TestWorld.Family, FSceneTextures{Frame.Color, Frame.Depth, Frame.GBufferB});
				GraphBuilder.Execute();
			});
			FlushRenderingCommands();
		}
	};
}

TEST_F(VoxelDebugDrawPassesTest, PointsAndLinesAreDrawnInstancedIntoTheSceneTargets)
{
	FTestWorld TestWorld;
	FVoxelDebugDrawer(TestWorld.World).DrawPoint(FVector(1, 2, 3)).DrawPoint(FVector(4, 5, 6)).DrawPoint(FVector(7, 8, 9));
	FVoxelDebugDrawer(TestWorld.World).DrawBox(FVoxelBox(FVector(0), FVector(1)), FMatrix::Identity);
	TestWorld.Rebuild();

	FRenderedFrame Frame;
	Render(Frame, TestWorld);
	// Each kind uploads once, then draws.
	EXPECT_EQ(Frame.Passes(ERDGPassFlags::Copy).Num(), 2);
	ASSERT_EQ(Frame.Passes(ERDGPassFlags::Raster).Num(), 2);

	const FRDGPass* PointPass = Frame.RasterPass(TEXT("PointVS"));
	ASSERT_TRUE(PointPass);
	const FRHIDrawRecord& Draw = PointPass->Draws[0];
	// One instance per point, each a quad of 4 vertices and 2 triangles. Its 6 indices of 2 bytes
	// make up the 12 bytes of the index buffer.
	EXPECT_EQ(Draw.NumInstances, 3u);
	EXPECT_EQ(Draw.NumVertices, 4u);
	EXPECT_EQ(Draw.NumPrimitives, 2u);
	EXPECT_EQ(Draw.IndexBuffer->GetSize(), 12u);
	EXPECT_EQ(FString(Draw.PipelineState.BoundShaderState.PixelShaderRHI->GetType()->FunctionName), TEXT("PointPS"));
	EXPECT_EQ(FString(Draw.PipelineState.BoundShaderState.VertexShaderRHI->GetType()->SourceFilename), TEXT("/Plugin/Dized/VoxelDebugDraw.usf"));
	// The alpha of the scene colour is left as it was, while the second target takes all four
	// channels.
	EXPECT_EQ(Draw.PipelineState.BlendState->RenderTargets[0].ColorWriteMask, CW_RGB);
	EXPECT_EQ(Draw.PipelineState.BlendState->RenderTargets[1].ColorWriteMask, CW_RGBA);
	EXPECT_EQ(Draw.PipelineState.RasterizerState->CullMode, CM_None);
	// Points are hidden by nearer geometry and also write their own depth, so what is drawn later
	// is tested against them.
	EXPECT_TRUE(Draw.PipelineState.DepthStencilState->bEnableDepthWrite);
	EXPECT_EQ(Draw.PipelineState.DepthStencilState->DepthTest, CF_DepthNearOrEqual);
	// No vertex stream is bound: the vertex shader has to fetch its points from the data buffer.
	EXPECT_EQ(Draw.PipelineState.BoundShaderState.VertexDeclarationRHI->NumElements, 0);
	EXPECT_EQ(Draw.Viewport.MaxX, 64.f);
	EXPECT_EQ(Draw.Viewport.MaxY, 32.f);
	EXPECT_EQ(Draw.Viewport.MaxZ, 1.f);

	EXPECT_EQ(PointPass->RenderTargets[0].GetTexture(), Frame.Color);
	// Loading keeps the scene already in the target; a clear would leave nothing but the debug
	// shapes.
	EXPECT_EQ(PointPass->RenderTargets[0].LoadAction, ERenderTargetLoadAction::ELoad);
	EXPECT_EQ(PointPass->RenderTargets[1].GetTexture(), Frame.GBufferB);
	EXPECT_EQ(PointPass->RenderTargets.DepthStencil.GetTexture(), Frame.Depth);
	EXPECT_EQ(PointPass->RenderTargets.DepthStencil.DepthStencilAccess, FExclusiveDepthStencil::DepthWrite_StencilWrite);

	// The vertex stage has the common part, the pixel stage the whole pass parameters.
	const FVoxelDebugPointParameters* Common = Draw.GetVertexParameters<FVoxelDebugPointParameters>();
	ASSERT_TRUE(Common && Common->PointDataBuffer);
	EXPECT_EQ(Common->View, TestWorld.View.ViewUniformBuffer);
	EXPECT_EQ(Common->PointDataBuffer->Format, PF_A32B32G32R32F);
	const FRDGBufferRef PointBuffer = Common->PointDataBuffer->Buffer;
	EXPECT_EQ(PointBuffer->Name, TEXT("VoxelDebugDraw.Points"));
	// A point is one float4 of 16 bytes, so three points are 3 elements and the comparison below
	// covers 48 bytes.
	EXPECT_EQ(PointBuffer->Desc.BytesPerElement, 16u);
	EXPECT_EQ(PointBuffer->Desc.NumElements, 3u);
	EXPECT_EQ(PointBuffer->Desc.Usage, uint32(BUF_Static | BUF_VertexBuffer | BUF_ShaderResource | BUF_UnorderedAccess));
	EXPECT_EQ(Draw.GetPixelParameters<FVoxelDebugPointPS::FParameters>()->Common.PointDataBuffer, Common->PointDataBuffer);
	const auto Points = TestWorld.Manager->GetPoints_RenderThread();
	EXPECT_EQ(std::memcmp(PointBuffer->GetRHI()->GetData(), Points->GetData(), 3 * 16), 0);

	const FRDGPass* LinePass = Frame.RasterPass(TEXT("LineVS"));
	ASSERT_TRUE(LinePass);
	// A box has 12 edges, each drawn as one instance.
	EXPECT_EQ(LinePass->Draws[0].NumInstances, 12u);
	const FVoxelDebugLineParameters* Lines = LinePass->Draws[0].GetVertexParameters<FVoxelDebugLineParameters>();
	ASSERT_TRUE(Lines);
	// Two float4 elements per line.
	EXPECT_EQ(Lines->LineDataBuffer->Buffer->Desc.NumElements, 24u);
	EXPECT_EQ(Lines->LineDataBuffer->Buffer->Name, TEXT("VoxelDebugDraw.Lines"));
	// At 45 degrees to each side the projection scales x by 1, so the side normals are (-1, 0, -1)
	// and (1, 0, -1) divided by the root of 2. The view is half as high, so y is scaled by 2 and
	// the other normals are (0, 2, -1) and (0, -2, -1) divided by the root of 5.
	const float Half = 1.f / FMath::Sqrt(2.f);
	const float Tall = 2.f / FMath::Sqrt(5.f);
	const FVector4f Expected[4] = {FVector4f(-Half, 0, -Half, 1), FVector4f(Half, 0, -Half, 1), FVector4f(0, Tall, -Tall / 2, 1), FVector4f(0, -Tall, -Tall / 2, 1)};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_NEAR(Lines->FrustumPlanes[Index].X, Expected[Index].X, 1e-6) << Index;
		EXPECT_NEAR(Lines->FrustumPlanes[Index].Y, Expected[Index].Y, 1e-6) << Index;
		EXPECT_NEAR(Lines->FrustumPlanes[Index].Z, Expected[Index].Z, 1e-6) << Index;
		// W is the constant 1 and not a distance, so it is compared exactly.
		EXPECT_EQ(Lines->FrustumPlanes[Index].W, 1.f) << Index;
	}
}

TEST_F(VoxelDebugDrawPassesTest, ASmallerListKeepsTheBufferAndUploadsOnlyItsOwnBytesOnce)
{
	FTestWorld TestWorld;
	{
		FVoxelDebugDrawer Drawer(TestWorld.World);
		// Makes these points vanish at the next rebuild. Otherwise the second list would hold 1010
		// points instead of 10.
		Drawer.OneFrame();
		for (int32 Index = 0; Index < 1000; ++Index)
		{
			Drawer.DrawPoint(FVector(Index, 0, 0));
		}
	}
	TestWorld.Rebuild();
	{
		FRenderedFrame Frame;
		Render(Frame, TestWorld);
	}
	// Holding a reference keeps the buffer from being freed, so finding the same address later
	// really means the same buffer.
	const TRefCountPtr<FRDGPooledBuffer> Buffer = TestWorld.Manager->GetPointData_RenderThread().PooledBuffer;
	ASSERT_TRUE(Buffer);
	EXPECT_EQ(Buffer->GetDesc().NumElements, 1000u);
	// A copy of the contents, 1000 points of 16 bytes, because the next upload writes into the
	// same memory.
	TArray<uint8> Before(Buffer->GetRHI()->GetData(), 16000);

	{
		FVoxelDebugDrawer Drawer(TestWorld.World);
		for (int32 Index = 0; Index < 10; ++Index)
		{
			// X runs from -1 to -10 and so differs from the old 0 to 9; equal points would hide an
			// upload that did not happen.
			Drawer.DrawPoint(FVector(-1 - Index, 0, 0));
		}
	}
	TestWorld.Rebuild();
	FRenderedFrame Frame;
	Render(Frame, TestWorld);
	EXPECT_EQ(TestWorld.Manager->GetPointData_RenderThread().PooledBuffer, Buffer);
	// The buffer keeps room for 1000 points; the count drawn comes from the list and not from the
	// buffer's size.
	EXPECT_EQ(Buffer->GetDesc().NumElements, 1000u);
	ASSERT_TRUE(Frame.RasterPass(TEXT("PointVS")));
	EXPECT_EQ(Frame.RasterPass(TEXT("PointVS"))->Draws[0].NumInstances, 10u);
	// 160 bytes written: the new points, and the old ones after them as they were.
	const uint8* Bytes = Buffer->GetRHI()->GetData();
	EXPECT_EQ(std::memcmp(Bytes, TestWorld.Manager->GetPoints_RenderThread()->GetData(), 160), 0);
	EXPECT_NE(std::memcmp(Bytes, Before.GetData(), 160), 0);
	EXPECT_EQ(std::memcmp(Bytes + 160, Before.GetData() + 160, 16000 - 160), 0);

	// The same array again: drawn, not uploaded.
	FRenderedFrame Again;
	Render(Again, TestWorld);
	// No rebuild took place since the last frame, so the buffer already holds this array and the
	// copy is left out.
	EXPECT_TRUE(Again.Passes(ERDGPassFlags::Copy).IsEmpty());
	EXPECT_EQ(Again.Passes(ERDGPassFlags::Raster).Num(), 1);
}

TEST_F(VoxelDebugDrawPassesTest, AnEmptyListReleasesBothBuffersAndAddsNoPass)
{
	FTestWorld TestWorld;
	FVoxelDebugDrawer(TestWorld.World).OneFrame().DrawPoint(FVector(1, 2, 3)).DrawBox(FVoxelBox(FVector(0), FVector(1)), FMatrix::Identity);
	TestWorld.Rebuild();
	{
		FRenderedFrame Frame;
		Render(Frame, TestWorld);
		EXPECT_EQ(Frame.Passes(ERDGPassFlags::Raster).Num(), 2);
	}
	EXPECT_TRUE(TestWorld.Manager->GetPointData_RenderThread().PooledBuffer);
	EXPECT_TRUE(TestWorld.Manager->GetLineData_RenderThread().PooledBuffer);

	// Nothing new was drawn and the earlier shapes were for one frame, so this rebuild leaves both
	// lists empty.
	TestWorld.Rebuild();
	FRenderedFrame Frame;
	Render(Frame, TestWorld);
	// Not even a copy pass is expected, and both buffers are given up although they could have
	// been kept for later shapes.
	EXPECT_TRUE(Frame.GraphBuilder->GetPasses().IsEmpty());
	EXPECT_FALSE(TestWorld.Manager->GetPointData_RenderThread().PooledBuffer);
	EXPECT_FALSE(TestWorld.Manager->GetLineData_RenderThread().PooledBuffer);
}

TEST_F(VoxelDebugDrawPassesTest, LinesNeedFourFrustumPlanesAndEveryPassARendererView)
{
	for (const int32 NumPlanes : {0, 5, 6})
	{
		FTestWorld TestWorld(NumPlanes);
		FVoxelDebugDrawer(TestWorld.World).DrawPoint(FVector(1, 2, 3)).DrawBox(FVoxelBox(FVector(0), FVector(1)), FMatrix::Identity);
		TestWorld.Rebuild();
		FRenderedFrame Frame;
		Render(Frame, TestWorld);
		// The one raster pass left is that of the points, which do not need the planes. Having
		// more than four does not help the lines either: the count has to match.
		EXPECT_EQ(Frame.Passes(ERDGPassFlags::Raster).Num(), 1) << NumPlanes;
		EXPECT_TRUE(Frame.RasterPass(TEXT("PointVS"))) << NumPlanes;
	}

	FTestWorld TestWorld;
	// A point alone would be drawn in this world, as in the loop above, so the missing pass is due
	// to this flag.
	TestWorld.View.bIsViewInfo = false;
	FVoxelDebugDrawer(TestWorld.World).DrawPoint(FVector(1, 2, 3));
	TestWorld.Rebuild();
	FRenderedFrame Frame;
	Render(Frame, TestWorld);
	EXPECT_TRUE(Frame.GraphBuilder->GetPasses().IsEmpty());
}

TEST_F(VoxelDebugDrawPassesTest, TwoWorldsInOneFrameDrawOnlyInTheirOwnViews)
{
	FTestWorld First;
	FTestWorld Second;
	FVoxelDebugDrawer(First.World).DrawPoint(FVector(1, 0, 0));
	FVoxelDebugDrawer(Second.World).DrawPoint(FVector(2, 0, 0)).DrawPoint(FVector(3, 0, 0));
	First.Rebuild();
	Second.Rebuild();

	// Both families are rendered between one begin and one end of frame, so data shared within a
	// frame would mix the two worlds up.
	EnqueueBeginFrameRenderThread();
	FRenderedFrame FirstFrame;
	FRenderedFrame SecondFrame;
	Render(FirstFrame, First);
	Render(SecondFrame, Second);
	EnqueueEndFrameRenderThread();
	FlushRenderingCommands();

	ASSERT_EQ(FirstFrame.Passes(ERDGPassFlags::Raster).Num(), 1);
	ASSERT_EQ(SecondFrame.Passes(ERDGPassFlags::Raster).Num(), 1);
	EXPECT_EQ(FirstFrame.RasterPass(TEXT("PointVS"))->Draws[0].NumInstances, 1u);
	// One point against two: each view draws the number of its own world and not the sum of 3.
	EXPECT_EQ(SecondFrame.RasterPass(TEXT("PointVS"))->Draws[0].NumInstances, 2u);
	const FRDGBufferRef SecondBuffer = SecondFrame.RasterPass(TEXT("PointVS"))->Draws[0].GetVertexParameters<FVoxelDebugPointParameters>()->PointDataBuffer->Buffer;
	// The graph works directly on the buffer the manager keeps, which is how the contents last
	// into later frames.
	EXPECT_EQ(SecondBuffer->GetPooledBuffer(), Second.Manager->GetPointData_RenderThread().PooledBuffer);
	EXPECT_NE(SecondBuffer->GetPooledBuffer(), First.Manager->GetPointData_RenderThread().PooledBuffer);
}

TEST(VoxelDebugDrawFrustum, DegenerateSidePlanesBecomeZeroNormalsWithWOne)
{
	FVector4f Planes[4];
	// All normals have zero length here, and dividing by it would give invalid numbers; the
	// function has to return a zero normal instead.
	FVoxelDebugDrawPasses::GetFrustumSidePlanes(FMatrix(FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0)), Planes);
	for (const FVector4f& Plane : Planes)
	{
		EXPECT_EQ(Plane, FVector4f(0, 0, 0, 1));
	}
	// Only the first three rows count: the fourth row alone gives zero planes.
	FVoxelDebugDrawPasses::GetFrustumSidePlanes(FMatrix(FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(5, 5, 5, 5)), Planes);
	EXPECT_EQ(Planes[0], FVector4f(0, 0, 0, 1));
	// Just above the threshold (1e-5 squared) a plane is still normalised.
	FVoxelDebugDrawPasses::GetFrustumSidePlanes(FMatrix(FPlane(2e-5, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0)), Planes);
	// The first two normals are minus and plus the x column, here 2e-5 long. Its square, 4e-10, is
	// above the limit of 1e-10, so both are scaled to length 1. The third comes from the y column,
	// which is zero.
	EXPECT_NEAR(Planes[0].X, -1.f, 1e-6);
	EXPECT_NEAR(Planes[1].X, 1.f, 1e-6);
	EXPECT_EQ(Planes[2], FVector4f(0, 0, 0, 1));
}
