// The mega-material's GPU data pools: block sizes, texture sides and growth, row uploads, the
// out-of-memory and failed-texture paths, material binding, and the per-chunk records and tables.

#include "Render/VoxelRootedTestObjects.h"
#include "Render/VoxelChunkMaterialData.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// Rendering on, the device's texture limit restored, messages collected.
	class VoxelMaterialPoolTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Remembered so that TearDown can put back the earlier state, because both this switch
			// and the RHI limit are global and would leak into later tests.
			bWasRendering = IsRenderingEnabled();
			SetRenderingEnabled(true);
			MaxTextureDimensions = GRHIGlobals.MaxTextureDimensions;
		}
		void TearDown() override
		{
			// Has to come first: commands still in the queue may use the objects released below
			// and should run under the settings the test chose.
			FlushRenderingCommands();
			GRHIGlobals.MaxTextureDimensions = MaxTextureDimensions;
			SetRenderingEnabled(bWasRendering);
			Objects.Release();
		}

		template <typename T>
		T* New()
		{
			return Objects.New<T>();
		}

		// One full round of a pool. Tick sends the queued uploads, the flush waits until the
		// render thread has carried them out, and the last call runs the tasks waiting for the
		// game thread. Texels are only worth reading after all three.
		template <typename PoolType>
		static void TickAndFlush(PoolType& Pool)
		{
			Pool.Tick();
			FlushRenderingCommands();
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		// Reads the texture's memory in place. T must have the size of the pool's element, the
		// pool must already have a texture, and the pointer belongs to that texture, so fetch it
		// again after a tick that may have grown the pool.
		template <typename T>
		static const T* Texels(const FVoxelMegaMaterialTexturePool& Pool)
		{
			return reinterpret_cast<const T*>(Pool.GetTexture()->GetResource()->GetTexture2DRHI()->GetData());
		}
		// Uploads Num consecutive values starting at First, so element i of the block should read
		// First + i. The array is passed as the owner along with the raw pointer, because the
		// upload is copied later, in a tick, and the memory has to live until then.
		static TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> AllocateValues(FVoxelMegaMaterialTexturePool& Pool, const int32 Num, const uint32 First)
		{
			const TSharedRef<TArray<uint32>> Values = MakeShared<TArray<uint32>>();
			Values->SetNumUninitialized(Num);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				(*Values)[Index] = First + uint32(Index);
			}
			return Pool.Allocate(Values, reinterpret_cast<const uint8*>(Values->GetData()), int64(Num) * 4);
		}

		bool bWasRendering = false;
		int32 MaxTextureDimensions = 0;
		FVoxelRootedTestObjects Objects;
	};

	// A pool whose texture creation fails while bFail is set, as a device out of memory would.
	class FFailingPool : public FVoxelMegaMaterialTexturePool
	{
	public:
		FFailingPool()
			: FVoxelMegaMaterialTexturePool(4, PF_R32_UINT, TEXT("Failing"))
		{
		}
		// Read on each creation attempt, so a test can switch between failure and success from one
		// tick to the next.
		bool bFail = false;

	protected:
		UTexture2D* CreateTexture(const int64 Side) const override
		{
			return bFail ? nullptr : FVoxelMegaMaterialTexturePool::CreateTexture(Side);
		}
	};
}

TEST_F(VoxelMaterialPoolTest, EmptyRequestsTakeOneElementAndFreedBlocksAreReused)
{
	const TSharedRef<FVoxelMegaMaterialTexturePool> Pool = MakeShared<FVoxelMegaMaterialTexturePool>(4, PF_R32_UINT, TEXT("Blocks"));
	// Static storage outlives the queued upload, so the owner passed with it further down can be
	// an unrelated integer.
	static const uint32 Values[6] = {1, 2, 3, 4, 5, 6};
	EXPECT_EQ(Pool->AllocatedMemoryStat, TEXT("Blocks Allocated Memory"));
	EXPECT_EQ(Pool->UsedMemoryStat, TEXT("Blocks Used Memory"));
	EXPECT_EQ(Pool->PaddingMemoryStat, TEXT("Blocks Padding Memory"));
	{
		const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Empty = Pool->Allocate(nullptr, nullptr, 0);
		EXPECT_TRUE(Empty->IsValid());
		EXPECT_EQ(Empty->Offset, 0);
		EXPECT_EQ(Empty->Size, 0);
		// The block has room for one element and none is used, so the whole element counts as
		// padding. With no data there is nothing to upload either.
		EXPECT_EQ(Empty->Padding, 1);
		EXPECT_EQ(Pool->GetNumPendingUploads(), 0);

		// 5 elements take a class-8 block, carved right after; a trailing partial element is not counted.
		const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Five = Pool->Allocate(MakeShared<int32>(0), reinterpret_cast<const uint8*>(Values), 22);
		// 22 bytes at 4 per element make 5 elements with 2 bytes left over. The empty request
		// holds element 0, so the block of 8 starts at 1 and has 8 - 5 = 3 elements of padding.
		EXPECT_EQ(Five->Offset, 1);
		EXPECT_EQ(Five->Size, 5);
		EXPECT_EQ(Five->Padding, 3);
		EXPECT_EQ(Pool->GetUsedMemory(), 20);
		// One padding element from the empty block and three from this one, at 4 bytes each. The
		// high-water mark below is 1 + 8 = 9 elements.
		EXPECT_EQ(Pool->GetPaddingMemory(), 16);
		EXPECT_EQ(Pool->GetAllocatedElements(), 9);
	}
	// The queued upload holds its block until the tick has sent it.
	EXPECT_EQ(Pool->GetUsedMemory(), 20);
	TickAndFlush(*Pool);
	EXPECT_EQ(Pool->GetUsedMemory(), 0);
	EXPECT_EQ(Pool->GetPaddingMemory(), 0);
	// A single element fits the freed block at 0, and the next request, 32 bytes or 8 elements,
	// fits the freed one at 1. The mark therefore stays at 9 instead of growing.
	EXPECT_EQ(Pool->Allocate(nullptr, nullptr, 4)->Offset, 0);
	EXPECT_EQ(Pool->Allocate(nullptr, nullptr, 32)->Offset, 1);
	EXPECT_EQ(Pool->GetAllocatedElements(), 9);
}

TEST_F(VoxelMaterialPoolTest, TheTextureFollowsTheHighWaterMarkAndGrowingKeepsEveryElement)
{
	const TSharedRef<FVoxelMegaMaterialTexturePool> Pool = MakeShared<FVoxelMegaMaterialTexturePool>(4, PF_R32_UINT, TEXT("Grow"));
	EXPECT_EQ(Pool->GetTexture(), nullptr);
	TickAndFlush(*Pool);
	// A tick with nothing allocated makes no texture.
	EXPECT_EQ(Pool->GetTexture(), nullptr);

	// A block of 1,000,000 elements takes 2^20: the high-water mark fits 1024².
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Million = AllocateValues(*Pool, 1000000, 1);
	// The mark counts whole blocks: 1,000,000 is rounded up to 1,048,576, exactly 1024 × 1024, so
	// one element more would no longer fit.
	EXPECT_EQ(Pool->GetAllocatedElements(), 1048576);
	TickAndFlush(*Pool);
	ASSERT_NE(Pool->GetTexture(), nullptr);
	EXPECT_EQ(Pool->GetTexture()->GetSizeX(), 1024);
	EXPECT_EQ(Pool->GetTexture()->GetSizeY(), 1024);
	EXPECT_EQ(Pool->GetTexture()->GetPixelFormat(), PF_R32_UINT);
	EXPECT_TRUE(Pool->GetTexture()->GetName().Contains(TEXT("Grow_Texture")));
	EXPECT_EQ(Pool->GetTextureRHI(), Pool->GetTexture()->GetResource()->GetTexture2DRHI());
	// The allocated figure is the full texture, while used and padding split the block: 1,048,576
	// - 1,000,000 = 48,576 elements of padding.
	EXPECT_EQ(Pool->GetReportedAllocatedMemory(), int64(4) * 1024 * 1024);
	EXPECT_EQ(Pool->GetReportedUsedMemory(), int64(4) * 1000000);
	EXPECT_EQ(Pool->GetReportedPaddingMemory(), int64(4) * 48576);
	// Rows wrap: element 1024 × 7 + 3 is texel (3, 7).
	EXPECT_EQ(Texels<uint32>(*Pool)[1024 * 7 + 3], uint32(1024 * 7 + 3 + 1));
	// The first padding element, right behind the last value, stays zero.
	EXPECT_EQ(Texels<uint32>(*Pool)[1000000], 0u);
	UTexture2D* OldTexture = Pool->GetTexture();

	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> One = AllocateValues(*Pool, 1, 0xABCD);
	// The first block fills the 1024² texture to the last texel, so this single element starts
	// behind it and forces the side up to 2048.
	ASSERT_EQ(One->Offset, 1048576);
	EXPECT_EQ(Pool->GetAllocatedElements(), 1048577);
	TickAndFlush(*Pool);
	ASSERT_NE(Pool->GetTexture(), OldTexture);
	EXPECT_EQ(Pool->GetTexture()->GetSizeX(), 2048);
	EXPECT_EQ(Pool->GetReportedAllocatedMemory(), int64(4) * 2048 * 2048);
	// Fetched again because growing replaced the texture and the earlier memory is no longer the
	// pool's.
	const uint32* New = Texels<uint32>(*Pool);
	int32 NumWrong = 0;
	for (int32 Index = 0; Index < 1000000; ++Index)
	{
		// Counting mismatches gives one result instead of up to a million failure messages.
		NumWrong += New[Index] != uint32(Index) + 1 ? 1 : 0;
	}
	EXPECT_EQ(NumWrong, 0);
	// Old row 3 is new row 1, from column 1024.
	EXPECT_EQ(New[2048 * 1 + 1024 + 5], uint32(1024 * 3 + 5 + 1));
	// In the 2048 wide texture element 1,048,576 is row 512, column 0.
	EXPECT_EQ(New[1048576], 0xABCDu);
}

TEST_F(VoxelMaterialPoolTest, PastTheLargestTextureTheBlocksThatFitAreStillWrittenAndOneErrorIsReported)
{
	// Lowered before the pool is made, so that the pool's MaxTextureSize below comes out as 1024.
	GRHIGlobals.MaxTextureDimensions = 1024;
	TArray<FString> Messages;
	// Collects the messages while in scope, so the test can count them and compare the text.
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
	{
		Messages.Add(Message->ToString());
	});
	const TSharedRef<FVoxelMegaMaterialTexturePool> Pool = MakeShared<FVoxelMegaMaterialTexturePool>(4, PF_R32_UINT, TEXT("Dized.Materials"));
	EXPECT_EQ(Pool->MaxTextureSize, 1024);

	// A shared pointer and not a reference, because the test drops this block halfway through.
	TSharedPtr<FVoxelMegaMaterialTexturePoolAllocation> Small = AllocateValues(*Pool, 16, 100);
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Large = AllocateValues(*Pool, 1024 * 1024, 7);
	// Starting at 16 with 1024 × 1024 elements, the large block ends 16 past what the largest
	// texture holds.
	ASSERT_EQ(Large->Offset, 16);
	TickAndFlush(*Pool);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], TEXT("Out of memory: Dized.Materials"));
	ASSERT_NE(Pool->GetTexture(), nullptr);
	EXPECT_EQ(Pool->GetTexture()->GetSizeX(), 1024);
	EXPECT_EQ(Texels<uint32>(*Pool)[15], 115u);
	// The large block starts inside the texture, and its first value would be 7 here. Zero shows
	// that a block which does not fit completely is left out as a whole, not cut off at the end.
	EXPECT_EQ(Texels<uint32>(*Pool)[16], 0u);

	// Later ticks keep writing what fits, without another report.
	Small.Reset();
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Again = AllocateValues(*Pool, 16, 200);
	// The small block's upload was sent by the tick, so dropping it freed the block and the new
	// request lands in the same place.
	ASSERT_EQ(Again->Offset, 0);
	TickAndFlush(*Pool);
	EXPECT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Texels<uint32>(*Pool)[0], 200u);
	// The large upload is not kept for a retry, since no later texture could be bigger than the
	// limit.
	EXPECT_EQ(Pool->GetNumPendingUploads(), 0);
}

TEST_F(VoxelMaterialPoolTest, AFailedTextureCreationKeepsTheUploadsUntilATextureIsMade)
{
	const TSharedRef<FFailingPool> Pool = MakeShared<FFailingPool>();

	// Without any texture everything waits.
	Pool->bFail = true;
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> First = AllocateValues(*Pool, 4, 10);
	TickAndFlush(*Pool);
	EXPECT_EQ(Pool->GetTexture(), nullptr);
	// The upload stays queued after the failure, and with it the data it still has to copy.
	EXPECT_EQ(Pool->GetNumPendingUploads(), 1);
	Pool->bFail = false;
	TickAndFlush(*Pool);
	ASSERT_NE(Pool->GetTexture(), nullptr);
	// The values were 10 to 13, so element 3 reads 13 once the retry has worked.
	EXPECT_EQ(Texels<uint32>(*Pool)[3], 13u);
	EXPECT_EQ(Pool->GetNumPendingUploads(), 0);

	// A failed growth writes what the old texture holds and keeps the rest for the next try.
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Fits = AllocateValues(*Pool, 3, 50);
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Large = AllocateValues(*Pool, 1024 * 1024, 1);
	// These two bounds set up the case: the small block lies inside a 1024² texture, while the
	// large one, starting at 4 or later, must end beyond it and so needs growth.
	ASSERT_LT(Fits->Offset, 1024 * 1024);
	ASSERT_GE(Large->Offset, 4);
	UTexture2D* OldTexture = Pool->GetTexture();
	Pool->bFail = true;
	TickAndFlush(*Pool);
	EXPECT_EQ(Pool->GetTexture(), OldTexture);
	EXPECT_EQ(Texels<uint32>(*Pool)[Fits->Offset + 2], 52u);
	// Only the large upload is left. The small one went into the old texture in the same tick,
	// although growth had failed.
	EXPECT_EQ(Pool->GetNumPendingUploads(), 1);

	Pool->bFail = false;
	TickAndFlush(*Pool);
	ASSERT_NE(Pool->GetTexture(), OldTexture);
	EXPECT_EQ(Pool->GetTexture()->GetSizeX(), 2048);
	// These two values were uploaded to the old texture and are no longer queued, so they can only
	// be here because growing copied the old contents over.
	EXPECT_EQ(Texels<uint32>(*Pool)[3], 13u);
	EXPECT_EQ(Texels<uint32>(*Pool)[Fits->Offset + 2], 52u);
	// The last element of the large block: 1 + (1024 × 1024 - 1).
	EXPECT_EQ(Texels<uint32>(*Pool)[Large->Offset + 1024 * 1024 - 1], uint32(1024 * 1024));
	EXPECT_EQ(Pool->GetNumPendingUploads(), 0);
}

TEST_F(VoxelMaterialPoolTest, PartialElementsAndPoolsGoneBeforeTheirCommandsWriteNothingAmiss)
{
	// A shared pointer, so that the pool can be destroyed further down while a block of it is
	// still held.
	TSharedPtr<FVoxelMegaMaterialTexturePool> Pool = MakeShared<FVoxelMegaMaterialTexturePool>(4, PF_R32_UINT, TEXT("Partial"));
	// 14 bytes: three whole elements and two bytes that belong to none.
	const TSharedRef<TArray<uint8>> Bytes = MakeShared<TArray<uint8>>();
	Bytes->Init(0x11, 14);
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Partial = Pool->Allocate(Bytes, Bytes->GetData(), Bytes->Num());
	EXPECT_EQ(Partial->Size, 3);
	TickAndFlush(*Pool);
	EXPECT_EQ(Texels<uint32>(*Pool)[2], 0x11111111u);
	// Had the two spare bytes been written, this element would not read zero.
	EXPECT_EQ(Texels<uint32>(*Pool)[3], 0u);

	// The command of the last tick finds no pool; the block outliving it frees nothing.
	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Late = AllocateValues(*Pool, 2, 1);
	// Ticks without the usual flush, so the pool can go away before the flush below makes sure its
	// render command has run.
	Pool->Tick();
	Pool.Reset();
	FlushRenderingCommands();
	// The block refers to its pool weakly. It does not keep the pool alive, and when it is dropped
	// afterwards there is no pool left to hand its elements back to.
	EXPECT_FALSE(Late->WeakPool.IsValid());
}

namespace
{
	// Adds a proxy with two known surface types to the pool fixture, so expected records and
	// tables can be written down as numbers.
	class VoxelChunkMaterialTest : public VoxelMaterialPoolTest
	{
	protected:
		UVoxelSurfaceTypeAsset* Grass = nullptr;
		UVoxelSurfaceTypeAsset* Rock = nullptr;
		UVoxelFloatMetadata* Wetness = nullptr;
		UVoxelFloatMetadata* Age = nullptr;
		TSharedPtr<const FVoxelMegaMaterialProxy> Proxy;

		void SetUp() override
		{
			// The base goes first, since it turns rendering on before anything is created here.
			VoxelMaterialPoolTest::SetUp();
			Grass = New<UVoxelSurfaceTypeAsset>();
			Rock = New<UVoxelSurfaceTypeAsset>();
			Wetness = New<UVoxelFloatMetadata>();
			Age = New<UVoxelFloatMetadata>();

			// Grass draws with render index 5, Rock with 2; slots (Age, none, Wetness).
			UVoxelMegaMaterialGeneratedData* Data = New<UVoxelMegaMaterialGeneratedData>();
			const auto AddIndex = [&](const uint8 Index, UVoxelSurfaceTypeAsset* SurfaceType, const TArray<TObjectPtr<UVoxelMetadata>>& Metadatas)
			{
				FVoxelMegaMaterialSurfaceInfo Info;
				Info.SurfaceType = SurfaceType;
				Info.UsedMetadatas = Metadatas;
				Data->IndexToSurfaceInfo.Add(FVoxelMaterialRenderIndex(Index), Info);
				FVoxelMegaMaterialMaterialGeneratedMaterial Generated;
				Generated.Instance = New<UMaterialInstanceConstant>();
				Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(Index), Generated);
			};
			// The first type gets the higher index on purpose. Layers added as A, B must come out
			// as B, A after sorting, so a missing sort shows up.
			AddIndex(5, Grass, {Age});
			AddIndex(2, Rock, {Wetness});
			Data->MetadataIndexToMetadata = {Age, nullptr, Wetness};
			Data->TargetToMaterial.Add(EVoxelMegaMaterialTarget::NonNanite, New<UMaterial>());
			UVoxelMegaMaterial* Material = New<UVoxelMegaMaterial>();
			Material->SetGeneratedData(Data);
			Proxy = Material->GetProxy();
		}
		void TearDown() override
		{
			// The proxy refers to the objects the base class releases, so it is let go before
			// them.
			Proxy.Reset();
			VoxelMaterialPoolTest::TearDown();
		}

		FVoxelSurfaceType A() const
		{
			return FVoxelSurfaceType(Grass);
		}
		FVoxelSurfaceType B() const
		{
			return FVoxelSurfaceType(Rock);
		}
	};

	// Indices and Weights list the leading slots only. The test expects 255 and 0 in the remaining
	// ones up to eight.
	struct FLayersCase
	{
		const char* Name;
		TArray<TPair<FVoxelSurfaceType, uint16>> Layers;
		TArray<uint8> Indices;
		TArray<uint8> Weights;
	};
}

TEST_F(VoxelChunkMaterialTest, VertexRecordsKeepEightLayersNormalisedAndSortedByRenderIndex)
{
	// The expected arrays below are built on these two indices, so the test stops if they differ.
	ASSERT_EQ(Proxy->GetRenderIndex(A()), 5);
	ASSERT_EQ(Proxy->GetRenderIndex(B()), 2);
	// A type the proxy does not list. It is drawn with render index 0 but still takes a slot and
	// its share of the weight.
	const FVoxelSurfaceType Unknown = FVoxelSurfaceType::FromRawValue(40000);
	TArray<TPair<FVoxelSurfaceType, uint16>> Nine;
	for (int32 Index = 0; Index < 9; ++Index)
	{
		// The weakest, raw 102, sits in the middle.
		Nine.Add({FVoxelSurfaceType::FromRawValue(uint16(100 + Index)), uint16(Index == 2 ? 1 : 8000)});
	}
	// The expected weights match each layer's share of the sum, multiplied by slightly less than
	// 256 and cut to a whole number. 65535 of 98303 is about 2/3 and gives 170, one half gives
	// 127, one eighth gives 31. A record's weights therefore need not add up to 255: eight times
	// 31 is 248.
	const TArray<FLayersCase> Cases = {
		{"two layers", {{A(), 65535}, {B(), 32768}}, {2, 5}, {85, 170}},
		{"equal halves", {{A(), 1}, {B(), 1}}, {2, 5}, {127, 127}},
		{"all weights zero", {{A(), 0}, {B(), 0}}, {2, 5}, {0, 0}},
		{"null and unknown types", {{FVoxelSurfaceType::FromRawValue(0), 100}, {FVoxelSurfaceType::FromRawValue(1), 100}, {Unknown, 100}, {A(), 100}}, {0, 0, 0, 5}, {63, 63, 63, 63}},
		// The network exchanges equal indices: the weights of two index-0 layers come out reversed.
		{"equal render indices", {{Unknown, 30000}, {FVoxelSurfaceType::FromRawValue(40001), 10000}}, {0, 0}, {63, 191}},
		{"three distinct layers", {{A(), 30000}, {B(), 20000}, {Unknown, 15535}}, {0, 2, 5}, {60, 78, 117}},
		{"nine layers", Nine, {0, 0, 0, 0, 0, 0, 0, 0}, {31, 31, 31, 31, 31, 31, 31, 31}},
		{"no layer", {}, {}, {}},
	};
	for (const FLayersCase& Case : Cases)
	{
		FVoxelSurfaceTypeBlend Blend;
		for (const TPair<FVoxelSurfaceType, uint16>& Layer : Case.Layers)
		{
			Blend.AddLayer(Layer.Key, Layer.Value);
		}
		const FVoxelVertexMaterialLayers Record = FVoxelChunkMaterialData::MakeVertexLayers(*Proxy, Blend);
		for (int32 Slot = 0; Slot < 8; ++Slot)
		{
			// 255 marks an unused slot. Zero cannot do that, since it is the render index of a
			// layer whose type is null or unknown.
			EXPECT_EQ(Record.RenderIndex[Slot], Slot < Case.Indices.Num() ? Case.Indices[Slot] : 255) << Case.Name << " slot " << Slot;
			EXPECT_EQ(Record.Weight[Slot], Slot < Case.Weights.Num() ? Case.Weights[Slot] : 0) << Case.Name << " slot " << Slot;
		}
	}
}

TEST_F(VoxelChunkMaterialTest, AChunkWritesEachVertexTheRecordItsBlendAloneGives)
{
	// Consecutive vertices that keep, reorder or change their surface types: a chunk reuses what
	// it worked out for the vertex before only where that cannot change the record.
	const FVoxelSurfaceType Unknown = FVoxelSurfaceType::FromRawValue(40000);
	const FVoxelSurfaceType OtherUnknown = FVoxelSurfaceType::FromRawValue(40001);
	TArray<TPair<FVoxelSurfaceType, uint16>> Nine;
	TArray<TPair<FVoxelSurfaceType, uint16>> NineOtherWeakest;
	for (int32 Index = 0; Index < 9; ++Index)
	{
		Nine.Add({FVoxelSurfaceType::FromRawValue(uint16(100 + Index)), uint16(Index == 2 ? 1 : 8000)});
		// Same types in the same order as Nine, but here raw 107 is the weakest, so a different
		// layer has to be dropped. Keeping the choice made for the vertex before would give a
		// wrong record. The uneven weights make a changed slot order more likely to show.
		NineOtherWeakest.Add({FVoxelSurfaceType::FromRawValue(uint16(100 + Index)), uint16(Index == 7 ? 1 : 8000 + Index)});
	}
	// The order of the entries matters, because each vertex is there for how it relates to the one
	// before it: the same types with new weights, swapped types, one type replaced, an empty blend
	// in between, or a second layer that weighs nothing.
	const TArray<TArray<TPair<FVoxelSurfaceType, uint16>>> Blends = {
		{{A(), 65535}, {B(), 32768}},
		{{A(), 1000}, {B(), 60000}},
		{{B(), 1000}, {A(), 60000}},
		{{Unknown, 30000}, {OtherUnknown, 10000}},
		{{Unknown, 100}, {OtherUnknown, 50000}},
		{{Unknown, 100}, {A(), 50000}},
		{},
		{{A(), 5}},
		{{A(), 5}, {B(), 0}},
		Nine,
		NineOtherWeakest,
		{{A(), 0}, {B(), 0}},
		{{A(), 65535}, {B(), 32768}},
	};
	FVoxelChunkMesh Mesh;
	Mesh.Positions.SetNum(Blends.Num());
	// One blend per position, and the index in both arrays is the vertex.
	Mesh.SurfaceTypeBlends.SetNum(Blends.Num());
	for (int32 Vertex = 0; Vertex < Blends.Num(); ++Vertex)
	{
		for (const TPair<FVoxelSurfaceType, uint16>& Layer : Blends[Vertex])
		{
			Mesh.SurfaceTypeBlends[Vertex].AddLayer(Layer.Key, Layer.Value);
		}
	}
	const TSharedRef<FVoxelMegaMaterialTexturePools> Pools = MakeShared<FVoxelMegaMaterialTexturePools>(*Proxy);
	const TSharedRef<FVoxelChunkMaterialData> Data = FVoxelChunkMaterialData::Create(*Proxy, Pools, Mesh);
	Pools->Tick();
	FlushRenderingCommands();
	FVoxelTaskContext::FlushGameThreadTasks();

	// Allocation 0 holds the vertex records. Its offset counts elements and one record is one
	// element of this pool, so it can be added to a record pointer directly.
	const FVoxelVertexMaterialLayers* Records = Texels<FVoxelVertexMaterialLayers>(*Pools->MaterialsPool) + Data->Allocations[0]->Offset;
	for (int32 Vertex = 0; Vertex < Blends.Num(); ++Vertex)
	{
		// The reference result, worked out from this vertex alone with no neighbour involved.
		const FVoxelVertexMaterialLayers Alone = FVoxelChunkMaterialData::MakeVertexLayers(*Proxy, Mesh.SurfaceTypeBlends[Vertex]);
		// Comparing the bytes also covers the unused slots, which must hold the same filler values
		// in both.
		EXPECT_EQ(FMemory::Memcmp(&Records[Vertex], &Alone, sizeof(Alone)), 0) << "vertex " << Vertex;
	}
	// Equal render indices come out exchanged by the network whatever the weights.
	EXPECT_EQ(Records[4].Weight[0], 255);
	// 100 of 50100 is too small a share to reach 1, so the weaker layer ends at 0. It was added
	// first but stands second, as both layers have index 0.
	EXPECT_EQ(Records[4].Weight[1], 0);
	// The same two types as the vertex before, in the other order.
	EXPECT_EQ(Records[2].RenderIndex[0], 2);
	EXPECT_EQ(Records[2].RenderIndex[1], 5);
	// B has 1000 of 61000, about 0.016, which gives 4, and A has the remaining 0.984, which gives
	// 251.
	EXPECT_EQ(Records[2].Weight[0], 4);
	EXPECT_EQ(Records[2].Weight[1], 251);
}

TEST_F(VoxelChunkMaterialTest, ChunksWriteRecordsMetadataAndATableThatPointsAtThem)
{
	const TSharedRef<FVoxelMegaMaterialTexturePools> Pools = MakeShared<FVoxelMegaMaterialTexturePools>(*Proxy);
	ASSERT_EQ(Pools->MetadataRefs.Num(), 3);
	EXPECT_EQ(Pools->ChunkIndicesPool->Name, TEXT("Dized.ChunkIndices"));
	EXPECT_EQ(Pools->ChunkIndicesPool->Format, PF_R32_SINT);
	EXPECT_EQ(Pools->MaterialsPool->Name, TEXT("Dized.Materials"));
	// Eight render indices and eight weights of one byte each.
	EXPECT_EQ(Pools->MaterialsPool->BytesPerElement, 16);
	// Three slots but two pools: the empty slot keeps its number in MetadataRefs and gets no pool.
	ASSERT_EQ(Pools->MetadataPools.Num(), 2);
	const TSharedRef<FVoxelMegaMaterialTexturePool> AgePool = Pools->MetadataPools.FindChecked(FVoxelMetadataRef(Age));
	EXPECT_EQ(AgePool->Name, TEXT("Dized.Metadata.") + FVoxelMetadataRef(Age).GetName());

	UMaterialInstanceDynamic* Instance = New<UMaterialInstanceDynamic>();
	// No upload has happened yet, so there are no textures, and binding must leave the parameters
	// unset instead of writing a size or a null texture.
	Pools->BindToMaterial(Instance);
	EXPECT_FALSE(Instance->HasScalarParameter(TEXT("VOXEL_Materials_TextureSizeLog2")));
	EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("VOXEL_Materials_Texture")), nullptr);

	// Three vertices carrying Age only.
	FVoxelChunkMesh Mesh;
	Mesh.Positions = {FVector3f(0.f), FVector3f(1.f), FVector3f(2.f)};
	Mesh.SurfaceTypeBlends.SetNum(3);
	Mesh.SurfaceTypeBlends[0].AddLayer(A(), 65535);
	Mesh.SurfaceTypeBlends[1].AddLayer(A(), 65535);
	Mesh.SurfaceTypeBlends[1].AddLayer(B(), 32768);
	Mesh.SurfaceTypeBlends[2].AddLayer(B(), 0);
	const TSharedRef<FVoxelFloatBuffer> Ages = MakeShared<FVoxelFloatBuffer>();
	// The storage must exist before Edit can write to its elements.
	Ages->Allocate(3);
	Ages->Edit(0) = 1.5f;
	Ages->Edit(1) = 2.5f;
	Ages->Edit(2) = 3.5f;
	Mesh.Metadata.Add(FVoxelMetadataRef(Age), Ages);

	const TSharedRef<FVoxelChunkMaterialData> First = FVoxelChunkMaterialData::Create(*Proxy, Pools, Mesh);
	const TSharedRef<FVoxelChunkMaterialData> Second = FVoxelChunkMaterialData::Create(*Proxy, Pools, Mesh);
	// Entry 0 is the vertex records and entry 1 the Age values, as the table check below relies
	// on. Wetness is missing from the mesh and adds no entry.
	ASSERT_EQ(First->Allocations.Num(), 3);
	// Both chunks come from the same mesh, yet each gets a table of its own.
	EXPECT_NE(First->ChunkIndex, Second->ChunkIndex);
	Pools->Tick();
	FlushRenderingCommands();
	FVoxelTaskContext::FlushGameThreadTasks();

	for (const FVoxelChunkMaterialData* Data : {&*First, &*Second})
	{
		// A table has one entry for the records and one per metadata slot, so slot k is at k + 1.
		// Entry 2 is the empty slot and entry 3 is Wetness, which this mesh does not carry; both
		// read -1, which is why the format is signed.
		const int32* Table = Texels<int32>(*Pools->ChunkIndicesPool) + Data->ChunkIndex;
		EXPECT_EQ(Table[0], Data->Allocations[0]->Offset);
		EXPECT_EQ(Table[1], Data->Allocations[1]->Offset);
		EXPECT_EQ(Table[2], -1);
		EXPECT_EQ(Table[3], -1);

		// Follows the offset read back from the texture, not the one in the allocation, so the
		// whole chain from chunk index to record is checked.
		const FVoxelVertexMaterialLayers* Records = Texels<FVoxelVertexMaterialLayers>(*Pools->MaterialsPool) + Table[0];
		// Per vertex: the first two render indices, then their weights.
		const uint8 Expected[3][4] = {{5, 255, 255, 0}, {2, 5, 85, 170}, {2, 255, 0, 0}};
		// Vertex 0 has one layer at full weight and an unused second slot. Vertex 2 has a single
		// layer of weight 0: it keeps its render index 2, but there is nothing to normalise and
		// the weight stays 0.
		for (int32 Vertex = 0; Vertex < 3; ++Vertex)
		{
			EXPECT_EQ(Records[Vertex].RenderIndex[0], Expected[Vertex][0]) << Vertex;
			EXPECT_EQ(Records[Vertex].RenderIndex[1], Expected[Vertex][1]) << Vertex;
			EXPECT_EQ(Records[Vertex].Weight[0], Expected[Vertex][2]) << Vertex;
			EXPECT_EQ(Records[Vertex].Weight[1], Expected[Vertex][3]) << Vertex;
		}
		// The Age values are in the metadata pool in vertex order, starting at the offset in the
		// slot's table entry.
		const float* Values = Texels<float>(*AgePool) + Table[1];
		EXPECT_EQ(Values[0], 1.5f);
		EXPECT_EQ(Values[2], 3.5f);
	}

	// Bound after the first upload: sizes 10 for 1024², metadata slot k under name number k + 1.
	Pools->BindToMaterial(Instance);
	// The parameter carries the exponent of the side, 2^10 = 1024.
	EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("VOXEL_Materials_TextureSizeLog2")), 10.f);
	EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("VOXEL_ChunkIndices_TextureSizeLog2")), 10.f);
	EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("VOXEL_Materials_Texture")), Pools->MaterialsPool->GetTexture());
	EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("VOXEL_ChunkIndices_Texture")), Pools->ChunkIndicesPool->GetTexture());
	const FName AgeTexture(TEXT("VOXEL_Metadata_Texture"), 1);
	// An FName stores its number one higher than the suffix it prints, so number 1 reads as _0 and
	// slot k appears as suffix k.
	EXPECT_EQ(AgeTexture.ToString(), TEXT("VOXEL_Metadata_Texture_0"));
	EXPECT_EQ(Instance->K2_GetTextureParameterValue(AgeTexture), AgePool->GetTexture());
	EXPECT_EQ(Instance->K2_GetScalarParameterValue(FName(TEXT("VOXEL_Metadata_TextureSizeLog2"), 1)), 10.f);
	// Wetness (slot 2) has no texture yet: nothing under its names.
	EXPECT_EQ(Instance->K2_GetTextureParameterValue(FName(TEXT("VOXEL_Metadata_Texture"), 3)), nullptr);
	// The Wetness pool exists, but no chunk has put anything into it, so it has no texture and its
	// parameters stay unset, the size included.
	EXPECT_FALSE(Instance->HasScalarParameter(FName(TEXT("VOXEL_Metadata_TextureSizeLog2"), 3)));
}

TEST_F(VoxelChunkMaterialTest, DroppingARecordFreesItsBlocks)
{
	const TSharedRef<FVoxelMegaMaterialTexturePools> Pools = MakeShared<FVoxelMegaMaterialTexturePools>(*Proxy);
	FVoxelChunkMesh Mesh;
	// Sized only, so the five blends have no layers. Each vertex still takes a full 16 byte
	// record.
	Mesh.Positions.SetNum(5);
	Mesh.SurfaceTypeBlends.SetNum(5);
	TSharedPtr<FVoxelChunkMaterialData> Data = FVoxelChunkMaterialData::Create(*Proxy, Pools, Mesh);
	EXPECT_EQ(Pools->MaterialsPool->GetUsedMemory(), 5 * 16);
	// One entry for the records plus three for the metadata slots, at 4 bytes each. The table has
	// its full length even though this mesh carries no metadata.
	EXPECT_EQ(Pools->ChunkIndicesPool->GetUsedMemory(), 4 * 4);
	// Copied out because the record is gone by the time it is compared.
	const int64 ChunkIndex = Data->ChunkIndex;
	Data.Reset();
	// The queued uploads hold the blocks until the tick has sent them.
	Pools->Tick();
	FlushRenderingCommands();
	EXPECT_EQ(Pools->MaterialsPool->GetUsedMemory(), 0);
	EXPECT_EQ(Pools->ChunkIndicesPool->GetUsedMemory(), 0);
	// Getting the old index again shows that the table's block really went back to the pool for
	// reuse, beyond the counters reading zero.
	EXPECT_EQ(FVoxelChunkMaterialData::Create(*Proxy, Pools, Mesh)->ChunkIndex, ChunkIndex);
}
