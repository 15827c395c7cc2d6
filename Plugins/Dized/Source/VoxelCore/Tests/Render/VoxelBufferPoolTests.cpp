/*
 * Tests the allocator that hands out ranges of elements by size class, the texture pool built on
 * it, and the texture and render graph upload helpers. An upload to a pool is queued with the
 * owner of its bytes, turned into render work by the pool's tick, and visible in the texture after
 * the rendering commands are flushed; its future tells when it is done. The tests therefore tick,
 * flush and then read the texels. Element offsets are linear over the texture's rows, and growth
 * has to preserve them.
 */
#include "Render/VoxelBufferPool.h"
#include "Render/VoxelTexturePool.h"

#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

TEST(VoxelBufferPool, RequestsGetTheSmallestClassThatFits)
{
	struct FCase
	{
		int64 Num;
		int32 ClassIndex;
		int64 ClassSize;
	};
	// The index is not a plain logarithm: 2048 is class 11, 65536 is class 73, and one element
	// more jumps to class 91. Cases come in pairs around a boundary: 1024 fits its class exactly,
	// while 1025 takes 2048 elements and leaves 1023 as padding.
	const FCase Cases[] = {
		{1, 0, 1}, {2, 1, 2}, {3, 2, 4}, {1024, 10, 1024}, {1025, 11, 2048}, {2048, 11, 2048},
		{65536, 73, 65536}, {65537, 91, 131072}, {131072, 91, 131072}, {131073, 92, 262144},
	};
	FVoxelBufferPool Pool;
	// The ten requests below are not freed; with their padding they take 594951 elements, which
	// stays under this limit.
	Pool.Initialize(1 << 20);
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FVoxelBufferPool::GetClassIndex(Case.Num), Case.ClassIndex) << Case.Num;
		EXPECT_EQ(FVoxelBufferPool::GetClassSize(Case.ClassIndex), Case.ClassSize) << Case.Num;
		const FVoxelBufferPoolAllocation Allocation = Pool.Allocate(Case.Num);
		EXPECT_EQ(Allocation.ClassIndex, Case.ClassIndex) << Case.Num;
		EXPECT_EQ(Allocation.Size, Case.Num);
		EXPECT_EQ(Allocation.Padding, Case.ClassSize - Case.Num) << Case.Num;
	}
}

TEST(VoxelBufferPool, FreedRangesAreReusedOnlyBySameClassRequests)
{
	FVoxelBufferPool Pool;
	Pool.Initialize(4096);
	const FVoxelBufferPoolAllocation First = Pool.Allocate(1);
	const FVoxelBufferPoolAllocation Three = Pool.Allocate(3);
	EXPECT_EQ(First.Offset, 0);
	EXPECT_EQ(Three.Offset, 1);
	// The request for 3 occupies a whole class of 4, so the total is 1 + 4.
	EXPECT_EQ(Pool.GetAllocatedSize(), 5);

	Pool.Free(Three);
	// 5 elements need a class of 8, so the freed range of 4 at offset 1 is passed over and the new
	// range starts at the end. The next request, for 4, is of the freed class and gets offset 1
	// back.
	EXPECT_EQ(Pool.Allocate(5).Offset, 5);
	EXPECT_EQ(Pool.Allocate(4).Offset, 1);
	// Counts whole classes, 1 + 4 + 8, and not the 1 + 4 + 5 elements asked for.
	EXPECT_EQ(Pool.GetAllocatedSize(), 13);

	// Nothing, or more than the largest class, is refused.
	EXPECT_FALSE(Pool.Allocate(0).IsValid());
	EXPECT_FALSE(Pool.Allocate(4097).IsValid());
	// Freeing an allocation that is not valid changes nothing.
	Pool.Free(FVoxelBufferPoolAllocation());
	EXPECT_EQ(Pool.GetAllocatedSize(), 13);
}

namespace
{
	// Whether rendering is enabled is global state. The fixture saves it and puts it back, so a
	// test may switch it, as the headless one does, without affecting the tests that follow.
	class VoxelTexturePoolTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			bWasRendering = IsRenderingEnabled();
			SetRenderingEnabled(true);
		}
		void TearDown() override
		{
			SetRenderingEnabled(bWasRendering);
		}

		// The order matters: the tick issues the queued uploads, the flush waits until the render
		// thread has run them, and the last call runs game-thread tasks that are left over.
		// Reading texels before the flush could see old contents.
		static void TickAndFlush(FVoxelTexturePool& Pool)
		{
			Pool.Tick();
			FlushRenderingCommands();
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		// Needs a texture, so a tick with an upload must have come first. The pointer belongs to
		// the current texture; fetch it again after anything that may grow the pool.
		static const uint32* Texels(const FVoxelTexturePool& Pool)
		{
			return reinterpret_cast<const uint32*>(Pool.GetTexture()->GetResource()->GetTexture2DRHI()->GetData());
		}
		static FVoxelFuture UploadValues(FVoxelTexturePool& Pool, const FVoxelBufferPoolAllocation& Allocation, TArray<uint32> Values)
		{
			// The upload runs after this function has returned, so the values move into a shared
			// array that is passed along as the owner of the bytes.
			const TSharedRef<TArray<uint32>> Owned = MakeShared<TArray<uint32>>(MoveTemp(Values));
			return Pool.Upload(Allocation, TConstArrayView<uint8>(reinterpret_cast<const uint8*>(Owned->GetData()), Owned->Num() * 4), Owned);
		}

		bool bWasRendering = false;
	};
}

TEST_F(VoxelTexturePoolTest, SmallPoolUsesA1024TextureAndUploadsWrapRows)
{
	const TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("Small"), 4, PF_R32_UINT, 1 << 22);
	const FVoxelBufferPoolAllocation Five = Pool->Allocate(5);
	const FVoxelFuture Future = UploadValues(*Pool, Five, {1, 2, 3, 4, 5});
	// Upload just queues the bytes; the future stays open until the tick has been carried out.
	EXPECT_FALSE(Future.IsComplete());
	TickAndFlush(*Pool);
	EXPECT_TRUE(Future.IsComplete());
	ASSERT_TRUE(Pool->GetTexture());
	// Five elements would fit in far less, but the first texture already has sides of 1024.
	EXPECT_EQ(Pool->GetTexture()->GetSizeX(), 1024);
	EXPECT_EQ(Pool->GetTexture()->GetSizeY(), 1024);
	EXPECT_TRUE(Pool->GetTexture()->GetName().StartsWith(TEXT("Texture2D_Small_Texture")));
	EXPECT_EQ(Pool->GetTextureBytes(), int64(1024) * 1024 * 4);
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Texels(*Pool)[Index], uint32(Index + 1));
	}

	// Elements 5..1022 in class-1 pieces, so that the next 3-element request starts at 1023.
	while (Pool->Allocate(1).Offset < 1022)
	{
	}
	const FVoxelBufferPoolAllocation Wrapping = Pool->Allocate(3);
	// The 3 elements cover 1023 to 1025: the last texel of row 0 and the first two of row 1. The
	// expectations below hold for this offset alone, so the test stops if it differs.
	ASSERT_EQ(Wrapping.Offset, 1023);
	UploadValues(*Pool, Wrapping, {7, 8, 9});
	TickAndFlush(*Pool);
	EXPECT_EQ(Texels(*Pool)[1023], 7u);
	EXPECT_EQ(Texels(*Pool)[1024 + 0], 8u);
	EXPECT_EQ(Texels(*Pool)[1024 + 1], 9u);
	// Element 1026 is the padding of the class of 4, which the upload must leave alone.
	EXPECT_EQ(Texels(*Pool)[1024 + 2], 0u);
	// The texture's CPU copy was released once the render resource had it.
	EXPECT_EQ(Pool->GetTexture()->GetPlatformData()->Mips[0]->BulkData.GetBulkDataSize(), 0);
}

TEST_F(VoxelTexturePoolTest, GrowingKeepsEveryElementAtItsOffset)
{
	const TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("Grow"), 4, PF_R32_UINT, 1 << 22);
	// Fills the 1024x1024 texture to its last texel, so that a single further element forces it to
	// grow.
	const FVoxelBufferPoolAllocation Full = Pool->Allocate(1024 * 1024);
	TArray<uint32> Values;
	Values.SetNumUninitialized(1024 * 1024);
	for (int32 Index = 0; Index < Values.Num(); ++Index)
	{
		// Adding 1 keeps 0 out of the values, so a texel that was not copied cannot pass for
		// element 0.
		Values[Index] = uint32(Index) + 1;
	}
	UploadValues(*Pool, Full, Values);
	TickAndFlush(*Pool);
	ASSERT_EQ(Pool->GetTexture()->GetSizeX(), 1024);
	UTexture2D* OldTexture = Pool->GetTexture();

	const FVoxelBufferPoolAllocation Extra = Pool->Allocate(1);
	ASSERT_EQ(Extra.Offset, 1024 * 1024);
	UploadValues(*Pool, Extra, {0xABCD});
	TickAndFlush(*Pool);
	ASSERT_NE(Pool->GetTexture(), OldTexture);
	ASSERT_EQ(Pool->GetTexture()->GetSizeX(), 2048);
	// Old row y went to (1024 * (y mod 2), y div 2): the linear offset of every element is unchanged.
	const uint32* New = Texels(*Pool);
	int32 NumWrong = 0;
	for (int32 Index = 0; Index < 1024 * 1024; ++Index)
	{
		// Mismatches are summed and checked once; a broken copy then gives one failure instead of
		// a million.
		NumWrong += New[Index] != uint32(Index) + 1 ? 1 : 0;
	}
	EXPECT_EQ(NumWrong, 0);
	// Element 3077 sat in old row 3, column 5. It is now in row 3 / 2 = 1, column 1024 + 5, and
	// 2048 + 1029 is 3077 again.
	EXPECT_EQ(New[2048 * 1 + 1024 + 5], uint32(1024 * 3 + 5) + 1);
	// The element that caused the growth lands right after the old ones, at row 512, column 0 of
	// the new texture.
	EXPECT_EQ(New[1024 * 1024], 0xABCDu);
}

// The copy both texture pools grow with. A texture without a render resource must not take the
// old one's place: its contents and every later upload would be lost.
TEST_F(VoxelTexturePoolTest, OnlyATextureWithARenderResourceTakesTheGrownPlace)
{
	UTexture2D* Old = FVoxelTextureUtilities::CreateTexture2D(TEXT("Old"), 2, 2, false, TF_Default, PF_R32_UINT, [](TArrayView<uint8> Bytes)
	{
		for (int32 Index = 0; Index < 4; ++Index)
		{
			const uint32 Value = uint32(Index) + 1;
			FMemory::Memcpy(&Bytes[Index * 4], &Value, 4);
		}
	});
	ASSERT_TRUE(Old && Old->GetResource());
	UTexture2D* NoResource = NewObject<UTexture2D>();
	ASSERT_EQ(NoResource->GetResource(), nullptr);
	// False tells the caller to keep the old texture. The third call shows that a target without a
	// render resource is refused even when there is nothing to copy.
	EXPECT_FALSE(FVoxelTextureUtilities::CopyIntoGrownTexture(Old, NoResource));
	EXPECT_FALSE(FVoxelTextureUtilities::CopyIntoGrownTexture(Old, nullptr));
	EXPECT_FALSE(FVoxelTextureUtilities::CopyIntoGrownTexture(nullptr, NoResource));

	// Nothing to copy from a first texture, or one whose sides do not divide the new ones.
	UTexture2D* First = FVoxelTextureUtilities::CreateTexture2D(TEXT("First"), 4, 4, false, TF_Default, PF_R32_UINT);
	// No old contents can be lost here, so the new texture is accepted without a copy.
	EXPECT_TRUE(FVoxelTextureUtilities::CopyIntoGrownTexture(nullptr, First));
	UTexture2D* Odd = FVoxelTextureUtilities::CreateTexture2D(TEXT("Odd"), 3, 3, false, TF_Default, PF_R32_UINT);
	EXPECT_TRUE(FVoxelTextureUtilities::CopyIntoGrownTexture(Old, Odd));
	FlushRenderingCommands();
	// 3 is not a multiple of 2, so old rows cannot be laid side by side. The texture is accepted
	// but stays zero; a copy would have put 1 here.
	EXPECT_EQ(reinterpret_cast<const uint32*>(Odd->GetResource()->GetTexture2DRHI()->GetData())[0], 0u);

	// 2x2 into 4x4: old row y goes to row y / 2, column 2 × (y mod 2); each element keeps its index.
	UTexture2D* Grown = FVoxelTextureUtilities::CreateTexture2D(TEXT("Grown"), 4, 4, false, TF_Default, PF_R32_UINT);
	EXPECT_TRUE(FVoxelTextureUtilities::CopyIntoGrownTexture(Old, Grown));
	FlushRenderingCommands();
	const uint32* Texels = reinterpret_cast<const uint32*>(Grown->GetResource()->GetTexture2DRHI()->GetData());
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Texels[Index], uint32(Index) + 1) << Index;
	}
	// The four old elements fill row 0, as old row 1 went to column 2 of it. Row 1, which starts
	// at index 4, stays untouched.
	EXPECT_EQ(Texels[4], 0u);
}

TEST_F(VoxelTexturePoolTest, UploadsOfPartialElementsOrPastTheAllocationAreRefused)
{
	const TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("Refuse"), 4, PF_R32_UINT, 1 << 20);
	const FVoxelBufferPoolAllocation Two = Pool->Allocate(2);
	const uint8 Bytes[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
	// The allocation holds 2 elements, or 8 bytes. 6 bytes are one and a half elements, 3 are less
	// than one, 0 are none, and 12 would run one element past the end.
	const TConstArrayView<uint8> Cases[] = {
		TConstArrayView<uint8>(Bytes, 6),
		TConstArrayView<uint8>(Bytes, 3),
		TConstArrayView<uint8>(Bytes, 0),
		TConstArrayView<uint8>(Bytes, 12),
	};
	for (const TConstArrayView<uint8>& Case : Cases)
	{
		// A refused upload gives back a completed future, so a caller waiting on it is not stuck.
		EXPECT_TRUE(Pool->Upload(Two, Case, nullptr).IsComplete()) << Case.Num();
	}
	// The 4 bytes are a whole element here; it is the invalid allocation that is refused.
	EXPECT_TRUE(Pool->Upload(FVoxelBufferPoolAllocation(), TConstArrayView<uint8>(Bytes, 4), nullptr).IsComplete());
	// Nothing was queued, so the tick makes no texture.
	TickAndFlush(*Pool);
	EXPECT_EQ(Pool->GetTexture(), nullptr);
}

TEST_F(VoxelTexturePoolTest, WithNothingRenderedUploadsAreDroppedAndReleased)
{
	SetRenderingEnabled(false);
	const TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("Headless"), 4, PF_R32_UINT, 1 << 20);
	const FVoxelFuture Future = UploadValues(*Pool, Pool->Allocate(1), {5});
	// Checked before the tick: the upload was dropped at once and not held until a frame that
	// would not come. Allocating still works without rendering.
	EXPECT_EQ(Pool->GetPendingUploadBytes(), 0);
	TickAndFlush(*Pool);
	EXPECT_TRUE(Future.IsComplete());
	EXPECT_EQ(Pool->GetTexture(), nullptr);
}

TEST_F(VoxelTexturePoolTest, TheManagerTicksRegisteredPools)
{
	const TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("Managed"), 4, PF_R32_UINT, 1 << 20);
	GVoxelTexturePoolManager->Register(Pool);
	const FVoxelFuture Future = UploadValues(*Pool, Pool->Allocate(1), {5});
	// Stands in for the pool's own Tick: a registered pool needs no other caller.
	GVoxelTexturePoolManager->Tick();
	FlushRenderingCommands();
	EXPECT_TRUE(Future.IsComplete());
	EXPECT_EQ(Texels(*Pool)[0], 5u);
	GVoxelTexturePoolManager->Unregister(Pool);
	// Only the local pointer is left, so neither the manager nor a finished upload still holds the
	// pool.
	EXPECT_EQ(Pool.GetSharedReferenceCount(), 1);
}

TEST(VoxelTextureUtilities, CreateTexture2D)
{
	struct FCase
	{
		int32 SizeX;
		int32 SizeY;
		EPixelFormat Format;
		bool bValid;
	};
	// DXT1 stores blocks of 4x4 texels, so a width of 6 is refused while 8x4 passes. An
	// uncompressed 3x5 has no such rule. A side of 0 is refused, and so is 65536x65536, which
	// would take 17179869184 bytes.
	const FCase Cases[] = {
		{8, 4, PF_DXT1, true},
		{6, 4, PF_DXT1, false},
		{4, 0, PF_B8G8R8A8, false},
		{65536, 65536, PF_B8G8R8A8, false},
		{3, 5, PF_B8G8R8A8, true},
	};
	for (const FCase& Case : Cases)
	{
		UTexture2D* Texture = FVoxelTextureUtilities::CreateTexture2D(TEXT("Case"), Case.SizeX, Case.SizeY, true, TF_Nearest, Case.Format);
		EXPECT_EQ(Texture != nullptr, Case.bValid) << Case.SizeX << "x" << Case.SizeY;
	}

	UTexture2D* Texture = FVoxelTextureUtilities::CreateTexture2D(TEXT("Filled"), 2, 2, false, TF_Bilinear, PF_G8, [](TArrayView<uint8> Bytes)
	{
		// PF_G8 has one byte per texel, so 2x2 gives the callback exactly 4 bytes to fill.
		ASSERT_EQ(Bytes.Num(), 4);
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Bytes[Index] = uint8(10 + Index);
		}
	});
	ASSERT_TRUE(Texture);
	EXPECT_FALSE(Texture->SRGB);
	EXPECT_EQ(Texture->Filter, TF_Bilinear);
	EXPECT_EQ(Texture->GetNumMips(), 1);
	// The CPU copy is emptied once the resource exists, which is why the texels are read from the
	// resource below.
	EXPECT_EQ(Texture->GetPlatformData()->Mips[0]->BulkData.GetBulkDataSize(), 0);
	const uint8* Texels = Texture->GetResource()->GetTexture2DRHI()->GetData();
	EXPECT_EQ(Texels[0], 10);
	EXPECT_EQ(Texels[3], 13);

	// Reusing the texture keeps the object and replaces its contents.
	EXPECT_EQ(FVoxelTextureUtilities::CreateTexture2D(TEXT("Filled"), 4, 4, false, TF_Bilinear, PF_G8, nullptr, Texture), Texture);
	EXPECT_EQ(Texture->GetSizeX(), 4);
	// With no fill callback the reused texture starts at zero; the earlier 10 must not show
	// through.
	EXPECT_EQ(Texture->GetResource()->GetTexture2DRHI()->GetData()[0], 0);
	FlushRenderingCommands();
}

TEST(VoxelUtilities, UploadBufferAddsACopyPassOnlyWhenTheBytesFit)
{
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	// Two elements of 4 bytes: 8 bytes is the most an upload may write.
	FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 2), TEXT("Target"));
	const TSharedRef<TArray<uint32>> Values = MakeShared<TArray<uint32>>(TArray<uint32>{3, 4, 5});

	FVoxelUtilities::UploadBuffer(GraphBuilder, nullptr, Values->GetData(), 4, Values);
	FVoxelUtilities::UploadBuffer(GraphBuilder, Buffer, Values->GetData(), 12, Values);
	// Neither the null buffer nor the 12 bytes for a buffer of 8 left a pass behind.
	EXPECT_EQ(GraphBuilder.GetPasses().Num(), 0);

	FVoxelUtilities::UploadBuffer(GraphBuilder, Buffer, Values->GetData(), 8, Values);
	ASSERT_EQ(GraphBuilder.GetPasses().Num(), 1);
	const FVoxelUtilitiesUploadParameters* Parameters = GraphBuilder.GetPasses()[0]->GetParameters<FVoxelUtilitiesUploadParameters>();
	EXPECT_EQ(Parameters->TargetBuffer.Buffer, Buffer);
	EXPECT_EQ(Parameters->TargetBuffer.Access, ERHIAccess::CopyDest);
	// The pass merely describes the copy; the bytes reach the buffer when the graph executes, so
	// the contents are read after this.
	GraphBuilder.Execute();
	const uint32* Written = reinterpret_cast<const uint32*>(Buffer->GetRHI()->GetData());
	EXPECT_EQ(Written[0], 3u);
	EXPECT_EQ(Written[1], 4u);
	EXPECT_FALSE(Buffer->GetRHI()->IsLocked());
}

TEST(VoxelUtilities, RenderGraphLookupsUploadsAndRegionUpdates)
{
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	FRDGBufferRef First = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 2), TEXT("Nanite.VisibleClustersSWHW"));
	FRDGBufferRef Last = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 2), TEXT("nanite.visibleclustersswhw"));
	EXPECT_NE(First, Last);
	// The two names differ in case alone. The lookup ignores case, and of two matches it returns
	// the buffer created last.
	EXPECT_EQ(FVoxelUtilities::FindBuffer(GraphBuilder, TEXT("Nanite.VisibleClustersSWHW")), Last);
	// A name that is just the beginning of a buffer's name does not match.
	EXPECT_EQ(FVoxelUtilities::FindBuffer(GraphBuilder, TEXT("Nanite.VisibleClusters")), nullptr);
	FRDGTextureRef Texture = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(2, 2), PF_R32_UINT), TEXT("Nanite.VisBuffer64"));
	EXPECT_EQ(FVoxelUtilities::FindTexture(GraphBuilder, TEXT("NANITE.VISBUFFER64")), Texture);

	const TSharedRef<TArray<uint32>> Values = MakeShared<TArray<uint32>>(TArray<uint32>{6, 7, 8});
	// 12 bytes do not fit into the 8 of the buffer, so this upload is dropped and the next one
	// supplies the contents.
	FVoxelUtilities::QueueBufferUpload(GraphBuilder, First, Values->GetData(), 12, Values);
	FVoxelUtilities::QueueBufferUpload(GraphBuilder, First, Values->GetData(), 8, Values);
	GraphBuilder.Execute();
	const uint32* Written = reinterpret_cast<const uint32*>(First->GetRHI()->GetData());
	EXPECT_EQ(Written[0], 6u);
	EXPECT_EQ(Written[1], 7u);

	FRHITexture* RHITexture = Texture->GetRHI();
	const uint32 Texels[3] = {1, 2, 3};
	// One texel wider than the texture: nothing is written.
	FVoxelTextureUtilities::UpdateTextureRegion2D(GraphBuilder.RHICmdList, RHITexture, 0, FUpdateTextureRegion2D(0, 0, 0, 0, 3, 1), 12, reinterpret_cast<const uint8*>(Texels));
	EXPECT_EQ(reinterpret_cast<const uint32*>(RHITexture->GetData())[0], 0u);
	FVoxelTextureUtilities::UpdateTextureRegion2D(GraphBuilder.RHICmdList, RHITexture, 0, FUpdateTextureRegion2D(0, 1, 0, 0, 2, 1), 8, reinterpret_cast<const uint8*>(Texels));
	// The region starts at column 0 of row 1 and the texture is 2 wide, so its two texels are
	// elements 2 and 3.
	EXPECT_EQ(reinterpret_cast<const uint32*>(RHITexture->GetData())[2], 1u);
	EXPECT_EQ(reinterpret_cast<const uint32*>(RHITexture->GetData())[3], 2u);
}
