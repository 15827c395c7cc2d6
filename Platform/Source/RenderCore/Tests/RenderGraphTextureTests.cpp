/*
 * Checks typed texture views and the texture copy pass. Views read and write the texture's memory
 * directly, without a pass, which lets the tests place texels before a graph executes and inspect
 * them afterwards. Accesses outside the texture read zero, write nothing and raise a process-wide
 * counter.
 */
#include "RenderGraphBuilder.h"
#include "RenderGraphTextureUtils.h"
#include "RenderGraphTextureView.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}
}

TEST(RenderGraphTexture, ViewsReadZeroAndDropWritesOutsideTheTexture)
{
	FRDGBuilder GraphBuilder(CmdList());
	FRDGTextureRef Texture = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(4, 3), PF_R32_FLOAT, FClearValueBinding::Black, TexCreate_UAV), TEXT("Depth"));
	ASSERT_NE(Texture, nullptr);
	EXPECT_EQ(Texture->Desc.ClearValue, FClearValueBinding::Black);
	EXPECT_EQ(Texture->Desc.Flags, TexCreate_UAV);
	const TRDGTextureView<float> View(GraphBuilder.CreateUAV(Texture));
	ASSERT_TRUE(View.IsValid());
	EXPECT_EQ(View.GetSizeX(), 4);
	EXPECT_EQ(View.GetSizeY(), 3);
	View.Store(3, 2, 7.5f);
	EXPECT_EQ(View.Load(3, 2), 7.5f);
	// Texel (3, 2) is the last one of the rows, stored row after row.
	float Last;
	std::memcpy(&Last, Texture->GetRHI()->GetData() + (2 * 4 + 3) * 4, 4);
	EXPECT_EQ(Last, 7.5f);

	// The counter is shared by the process, so only the difference from here on is meaningful.
	const uint64 Before = GRDGOutOfBoundsAccesses.load();
	// One step past each edge. (4, 0) matters most: as a plain row-major index it would be 4,
	// which is the valid texel (0, 1), so each coordinate needs its own check.
	for (const FIntPoint Outside : {FIntPoint(4, 0), FIntPoint(0, 3), FIntPoint(-1, 1), FIntPoint(1, -1)})
	{
		EXPECT_EQ(View.Load(Outside.X, Outside.Y), 0.f);
		View.Store(Outside.X, Outside.Y, 1.f);
	}
	// Four positions, each with one load and one store.
	EXPECT_EQ(GRDGOutOfBoundsAccesses.load() - Before, 8u);
	// No dropped write may have landed on another texel: only (3, 2) differs from zero.
	for (int32 Y = 0; Y < 3; ++Y)
	{
		for (int32 X = 0; X < 4; ++X)
		{
			EXPECT_EQ(View.Load(X, Y), (X == 3 && Y == 2) ? 7.5f : 0.f);
		}
	}
	EXPECT_FALSE(TRDGTextureView<float>(static_cast<const FRDGTexture*>(nullptr)).IsValid());
}

TEST(RenderGraphTexture, ACopyPassCopiesTheWholeTextureWhenItRuns)
{
	FRDGBuilder GraphBuilder(CmdList());
	FRDGTextureRef Source = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(3, 2), PF_R32_FLOAT), TEXT("Source"));
	FRDGTextureRef Dest = GraphBuilder.CreateTexture(Source->Desc, TEXT("Dest"));
	FRDGTextureRef Other = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(3, 2), PF_R16F), TEXT("Other"));
	const TRDGTextureView<float> SourceView(Source);
	AddCopyTexturePass(GraphBuilder, Source, Dest);
	// Another format copies nothing.
	AddCopyTexturePass(GraphBuilder, Source, Other);
	// Written after the copy was recorded, before it runs: the copy sees it.
	for (int32 Index = 0; Index < 6; ++Index)
	{
		SourceView.Store(Index % 3, Index / 3, float(Index + 1));
	}
	// The copy with the mismatched format is recorded as a pass too; it just has no effect.
	ASSERT_EQ(GraphBuilder.GetPasses().Num(), 2);
	EXPECT_EQ(GraphBuilder.GetPasses()[0]->Name.Name, TEXT("CopyTexture(Source -> Dest)"));
	GraphBuilder.Execute();
	const TRDGTextureView<float> DestView(Dest);
	for (int32 Index = 0; Index < 6; ++Index)
	{
		EXPECT_EQ(DestView.Load(Index % 3, Index / 3), float(Index + 1));
	}
	// 3 * 2 texels of 2 bytes make 12 bytes, all still zero.
	for (int32 Byte = 0; Byte < 12; ++Byte)
	{
		EXPECT_EQ(Other->GetRHI()->GetData()[Byte], 0);
	}
}
