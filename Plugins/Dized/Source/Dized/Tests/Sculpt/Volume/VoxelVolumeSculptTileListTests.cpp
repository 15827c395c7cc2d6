// Packing of volume distances, surface and metadata blocks, summaries of child chunks and the
// stored form of tile lists and chunks.

#include "Sculpt/SculptVolumeTestUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

using namespace SculptVolumeTest;
using SculptHeightTest::NewChannel;
using SculptHeightTest::NewSurfaceType;

namespace
{
	bool Reads(const TArray64<uint8>& Bytes, FVoxelSculptTileList& Out)
	{
		return Read(Bytes, Out);
	}
}

TEST(VoxelVolumeSculptTileListTest, PackingFollowsTheRangeAndError)
{
	// A window with nothing but NaN has no values to pack and gives no block.
	EXPECT_FALSE(PackWindow([](int32) { return NAN; }).IsValid());

	struct FCase
	{
		const char* Name;
		TFunction<float(int32)> Value;
		float ErrorPercentage;
		int32 NumBits;
		float Scale;
	};
	// NumBits follows from the range divided by the tolerance, and Scale is the range divided by
	// the highest code. At 24 bits that code is 16777215; at 8 bits it is 255. Windows of equal
	// values have no range to divide: they use Scale 1, with one bit for -3 but 24 bits for 0.
	const FCase Cases[] = {
		{"equal, not 0", [](int32) { return -3.f; }, 0.5f, 1, 1.f},
		{"all 0", [](int32) { return 0.f; }, 0.5f, 24, 1.f},
		{"error 0 %", [](int32 Index) { return float(Index % 5); }, 0.f, 24, 4.f / 16777215.f},
		// Range 10 over a tolerance of 0.05: ceil(log2(201)) bits.
		{"0 to 10 at 0.5 %", [](int32 Index) { return Index % 2 ? 10.f : 0.f; }, 0.5f, 8, 10.f / 255.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const TRefCountPtr<const FVoxelSculptPackedValues> Block = PackWindow(Case.Value, Case.ErrorPercentage);
		ASSERT_TRUE(Block.IsValid());
		EXPECT_EQ(Block->bIsPacked, 1);
		EXPECT_EQ(Block->NumBits, Case.NumBits);
		EXPECT_FLOAT_EQ(Block->Scale, Case.Scale);
		// The four bytes past the codes exist only in memory. The stored form holds GetNumBytes
		// bytes, which is what AlphaOffset in the round-trip test steps over.
		EXPECT_EQ(Block->Bits.Num(), FVoxelSculptPackedValues::GetNumBytes(Case.NumBits) + 4);
		// Rounding to the nearest code is off by at most half a step: about 0.02 for the 8-bit
		// case, 0.5 where Scale is 1. The 24-bit case with range 4 has a half step near 1.2e-7, so
		// the floor of 1e-6 leaves room for float error.
		const float Tolerance = FMath::Max(Block->Scale / 2.f, 1e-6f);
		for (int32 Index = 0; Index < 512; Index++)
		{
			EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Block, Index), Case.Value(Index), Tolerance) << Index;
		}
	}

	// A NaN among unequal values reads as the largest value of the window.
	const TRefCountPtr<const FVoxelSculptPackedValues> WithVoid = PackWindow([](int32 Index) { return Index == 100 ? NAN : float(Index % 7) - 2.f; });
	ASSERT_TRUE(WithVoid.IsValid());
	// Index % 7 - 2 runs from -2 to 4, so the NaN takes the top code and reads as 4.
	EXPECT_FLOAT_EQ(FVoxelSculptPackedValues::Get(*WithVoid, 100), 4.f);

	// A window reads its own 8 x 8 x 8 cells of a larger grid.
	TArray<float> Grid;
	// Three different sizes, so that swapped axes would read other values.
	const FIntVector Size(10, 9, 11);
	Grid.SetNum(Size.X * Size.Y * Size.Z);
	for (int32 Index = 0; Index < Grid.Num(); Index++)
	{
		Grid[Index] = float(Index);
	}
	const TRefCountPtr<const FVoxelSculptPackedValues> Window = FVoxelSculptPackedValues::Pack(Grid.GetData(), FIntVector(2, 1, 3), Size, 0.f);
	ASSERT_TRUE(Window.IsValid());
	// The first cell is (2, 1, 3), or index 282. The last is (9, 8, 10), or index 989, which is
	// also the last cell of the grid, so the window touches the far edge without passing it. An
	// error of 0 packs with 24 bits, giving steps near 4e-5, well below the tolerance.
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Window, 0), 2 + 10 * (1 + 9 * 3), 1e-3f);
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Window, 511), 9 + 10 * (8 + 9 * 10), 1e-3f);
}

TEST(VoxelVolumeSculptTileListTest, AlphasAndWeightsAreQuantized)
{
	const FVoxelSurfaceType Rock = NewSurfaceType();
	const FVoxelSurfaceType Sand = NewSurfaceType();
	float Alphas[512];
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(512);
	for (int32 Index = 0; Index < 512; Index++)
	{
		// Alphas are clamped and then cut down to a byte: 0.5 * 255 = 127.5 becomes 127, and -1
		// becomes 0.
		Alphas[Index] = Index == 0 ? 0.5f : Index == 1 ? 1.f : -1.f;
		// The strongest entry of a blend weighs 255 whatever its own weight.
		Blends[Index].AddLayer(Rock, 1000);
		Blends[Index].AddLayer(Sand, 500);
	}
	const TRefCountPtr<const FVoxelSculptSurfaces> Surfaces = FVoxelSculptSurfaces::Build(Alphas, Blends.GetData(), FIntVector::ZeroValue, FIntVector(8, 8, 8));
	ASSERT_TRUE(Surfaces.IsValid());
	EXPECT_EQ(Surfaces->Alpha[0], 127);
	EXPECT_EQ(Surfaces->Alpha[1], 255);
	EXPECT_EQ(Surfaces->Alpha[2], 0);
	ASSERT_EQ(Surfaces->Layers.Num(), 2);
	EXPECT_EQ(Surfaces->Palette, (TArray<FVoxelSurfaceType>{Rock, Sand}));
	EXPECT_EQ(Surfaces->Layers[0].Weight[7], 255);
	// Weights are relative to the strongest entry: 500 / 1000 * 255 = 127.5, stored as 127. Voxel
	// 7 has alpha 0, and its weights are still stored.
	EXPECT_EQ(Surfaces->Layers[1].Weight[7], 127);

	// No entries: no block. Metadata whose alphas all round to 0: no tile.
	TArray<FVoxelSurfaceTypeBlend> Empty;
	Empty.SetNum(512);
	// Alphas 0 and 1 are above 0 here, yet without a surface type to apply there is nothing to
	// store.
	EXPECT_FALSE(FVoxelSculptSurfaces::Build(Alphas, Empty.GetData(), FIntVector::ZeroValue, FIntVector(8, 8, 8)).IsValid());
	const FVoxelMetadataRef Channel = NewChannel<UVoxelFloatMetadata>();
	float Small[512];
	for (float& Value : Small)
	{
		// 0.003 * 255 = 0.765, which drops to 0 as a byte.
		Value = 0.003f;
	}
	EXPECT_FALSE(FVoxelSculptMetadataTile::Build(Small, *Channel.MakeDefaultBuffer(512), Channel, FIntVector::ZeroValue, FIntVector(8, 8, 8)).IsValid());
}


TEST(VoxelVolumeSculptTileListTest, ParentsSummariseTheirChildren)
{
	// A constant 4 at child 9: 0.5 there, NaN elsewhere packs as the largest code, 1.5.
	{
		const FVoxelSculptTileList Child = MakePackedTileList(4.f);
		// One parent voxel stands for a whole child, at the child's index. Distances are counted
		// in voxels, and a parent voxel is 8 times as wide, so the mean 4 becomes 4 / 8 = 0.5.
		const FVoxelSculptTileList Parent = FVoxelSculptTileList::Downsample({{9, &Child}}, 0.5f);
		const FVoxelSculptPackedValues* Packed = Parent.GetPacked();
		ASSERT_NE(Packed, nullptr);
		EXPECT_EQ(Packed->NumBits, 1);
		EXPECT_EQ(Packed->Min, 0.5f);
		EXPECT_EQ(Packed->Scale, 1.f);
		EXPECT_EQ(FVoxelSculptPackedValues::Get(*Packed, 9), 0.5f);
		EXPECT_EQ(FVoxelSculptPackedValues::Get(*Packed, 10), 1.5f);
	}
	// A float pair makes the parent a pair; a packed mean of 8 becomes (1, -1).
	{
		FVoxelSculptTileList Pair;
		const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Distances = new FVoxelVolumeSculptFloatDistances();
		for (int32 Index = 0; Index < 512; Index++)
		{
			// NaN marks voxels without a distance, and the mean leaves them out: the 256 values of
			// 16 still average 16, which gives 2 in the parent. Counting the others as 0 would
			// give 1.
			Distances->AddDistances[Index] = Index < 256 ? 16.f : NAN;
			Distances->RemoveDistances[Index] = -24.f;
		}
		Pair.Values = Distances;
		const FVoxelSculptTileList Packed = MakePackedTileList(8.f);
		// Mixed children work because the packed child is turned into a pair, with its mean as the
		// add distance and the negated mean as the remove distance. Children that are absent, such
		// as 1, stay NaN.
		const FVoxelSculptTileList Parent = FVoxelSculptTileList::Downsample({{0, &Pair}, {3, &Packed}}, 0.5f);
		const FVoxelVolumeSculptFloatDistances* Result = Parent.GetFloatDistances();
		ASSERT_NE(Result, nullptr);
		EXPECT_EQ(Result->AddDistances[0], 2.f);
		EXPECT_EQ(Result->RemoveDistances[0], -3.f);
		EXPECT_EQ(Result->AddDistances[3], 1.f);
		EXPECT_EQ(Result->RemoveDistances[3], -1.f);
		EXPECT_TRUE(FMath::IsNaN(Result->AddDistances[1]));
	}
	// Surface alphas are the children's means.
	{
		const FVoxelSurfaceType Rock = NewSurfaceType();
		const auto MakeSurfaces = [&](const float Alpha)
		{
			float Alphas[512];
			TArray<FVoxelSurfaceTypeBlend> Blends;
			Blends.SetNum(512);
			for (int32 Index = 0; Index < 512; Index++)
			{
				Alphas[Index] = Alpha;
				Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Rock);
			}
			FVoxelSculptTileList TileList;
			TileList.Surfaces = FVoxelSculptSurfaces::Build(Alphas, Blends.GetData(), FIntVector::ZeroValue, FIntVector(8, 8, 8));
			return TileList;
		};
		const FVoxelSculptTileList Full = MakeSurfaces(1.f);
		const FVoxelSculptTileList Fifth = MakeSurfaces(51.f / 255.f);
		const FVoxelSculptTileList Parent = FVoxelSculptTileList::Downsample({{1, &Full}, {2, &Fifth}}, 0.5f);
		ASSERT_TRUE(Parent.Surfaces.IsValid());
		EXPECT_EQ(Parent.Surfaces->Alpha[1], 255);
		// Compared through Quantize255 and not with a literal, because 0.2 * 255 lies right at the
		// step between 50 and 51, where float error decides.
		EXPECT_EQ(Parent.Surfaces->Alpha[2], FVoxelSculptChunkCore::Quantize255(0.2f));
		// Both children use Rock, and the parent's palette lists it once.
		EXPECT_EQ(Parent.Surfaces->Palette, TArray<FVoxelSurfaceType>{Rock});
	}
	// Metadata: alpha-weighted means; channels in order of first appearance.
	{
		const FVoxelMetadataRef A = NewChannel<UVoxelFloatMetadata>();
		const FVoxelMetadataRef B = NewChannel<UVoxelFloatMetadata>();
		const FVoxelMetadataRef C = NewChannel<UVoxelFloatMetadata>();
		const auto MakeTile = [](const FVoxelMetadataRef& Channel, const bool bHalf)
		{
			const TRefCountPtr<FVoxelSculptMetadataTile> Tile = new FVoxelSculptMetadataTile();
			Tile->Values = Channel.MakeDefaultBuffer(512);
			for (int32 Index = 0; Index < 512; Index++)
			{
				// With bHalf the value is 1 everywhere but only the first 256 voxels are opaque,
				// so the mean alpha is 0.5.
				Tile->Alpha[Index] = !bHalf || Index < 256 ? 255 : 0;
				Tile->Values->SetGeneric(Index, FVoxelRuntimePinValue::Make(1.f));
			}
			return TRefCountPtr<const FVoxelSculptMetadataTile>(Tile);
		};
		FVoxelSculptTileList First;
		// Channel B is in both children, while A and C are in one child each. The parent has to
		// merge B into one tile and keep the order A, B, C.
		First.Metadata.Add({A, MakeTile(A, false)});
		First.Metadata.Add({B, MakeTile(B, true)});
		FVoxelSculptTileList Second;
		Second.Metadata.Add({B, MakeTile(B, false)});
		Second.Metadata.Add({C, MakeTile(C, false)});
		const FVoxelSculptTileList Parent = FVoxelSculptTileList::Downsample({{0, &First}, {1, &Second}}, 0.5f);
		ASSERT_EQ(Parent.Metadata.Num(), 3);
		EXPECT_EQ(Parent.Metadata[0].Metadata, A);
		EXPECT_EQ(Parent.Metadata[1].Metadata, B);
		EXPECT_EQ(Parent.Metadata[2].Metadata, C);
		const FVoxelSculptMetadataTile& TileA = *Parent.Metadata[0].Tile;
		EXPECT_EQ(TileA.Alpha[0], 255);
		EXPECT_EQ(TileA.Values->GetGeneric(0).Get<float>(), 1.f);
		const FVoxelSculptMetadataTile& TileB = *Parent.Metadata[1].Tile;
		EXPECT_EQ(TileB.Alpha[0], FVoxelSculptChunkCore::Quantize255(0.5f));
		// The value is 0.5 and not 1: the alpha-weighted sum, 256 * 1, is divided by all 512
		// voxels and not by the sum of the alphas.
		EXPECT_EQ(TileB.Values->GetGeneric(0).Get<float>(), 0.5f);
		// Child 1 has B at full alpha, so the merged tile holds a separate result for each child's
		// voxel.
		EXPECT_EQ(TileB.Alpha[1], 255);
	}
	// Without children the result is an empty tile list.
	EXPECT_TRUE(FVoxelSculptTileList::Downsample({}, 0.5f).IsEmpty());
}

namespace
{
	// Offsets in a written full tile list: version, flags, block flags, NumBits.
	constexpr int32 NumBitsOffset = 4 + 1 + 1;
}

TEST(VoxelVolumeSculptTileListTest, TileListsRoundTripAndRefuseWhatIsNeverWritten)
{
	// An empty near chunk is its tile list: version, flags, metadata count.
	{
		FVoxelVolumeNearChunk Near;
		EXPECT_EQ(Write(Near), (TArray64<uint8>{3, 0, 0, 0, 0, 0, 0, 0, 0}));
		FVoxelVolumeMidChunk Mid;
		// The 9 bytes of an empty tile list, then a 4-byte child count of 0.
		EXPECT_EQ(Write(Mid).Num(), 13);
	}

	const FVoxelMetadataRef Channel = NewChannel<UVoxelFloatMetadata>();
	const FVoxelSurfaceType Rock = NewSurfaceType();
	FVoxelSculptTileList TileList = MakeFullTileList(Channel, Rock);
	const TArray64<uint8> Bytes = Write(TileList);

	// The surfaces, metadata and every prefix: VoxelSculptTileListKindsTests.cpp.
	FVoxelSculptTileList ReadBack;
	ASSERT_TRUE(Reads(Bytes, ReadBack));
	ASSERT_NE(ReadBack.GetPacked(), nullptr);
	EXPECT_EQ(FVoxelSculptPackedValues::Get(*ReadBack.GetPacked(), 5), FVoxelSculptPackedValues::Get(*TileList.GetPacked(), 5));

	// Float pairs: block flags 0, then both arrays.
	{
		FVoxelSculptTileList Pair;
		const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Distances = new FVoxelVolumeSculptFloatDistances();
		Distances->AddDistances[3] = 2.f;
		Distances->RemoveDistances[511] = -7.f;
		Pair.Values = Distances;
		const TArray64<uint8> PairBytes = Write(Pair);
		// Version, flags and block flags, then two arrays of 512 four-byte floats (4096 bytes),
		// then the metadata count.
		EXPECT_EQ(PairBytes.Num(), 4 + 1 + 1 + 4096 + 4);
		FVoxelSculptTileList PairRead;
		ASSERT_TRUE(Reads(PairBytes, PairRead));
		ASSERT_NE(PairRead.GetFloatDistances(), nullptr);
		EXPECT_EQ(PairRead.GetFloatDistances()->AddDistances[3], 2.f);
		EXPECT_EQ(PairRead.GetFloatDistances()->RemoveDistances[511], -7.f);
		// Entries that were not set hold NaN, and they come back as NaN.
		EXPECT_TRUE(FMath::IsNaN(PairRead.GetFloatDistances()->AddDistances[4]));
	}

	struct FCase
	{
		const char* Name;
		TFunction<void(TArray64<uint8>&)> Damage;
		bool bRefused;
	};
	// Behind NumBits (4 bytes) come 8 bytes for the two floats of the block, then the codes, whose
	// length depends on NumBits. The surface alphas start after them.
	const int32 AlphaOffset = NumBitsOffset + 4 + 8 + FVoxelSculptPackedValues::GetNumBytes(TileList.GetPacked()->NumBits);
	// Skips the 512 alpha bytes and the 4-byte layer count. A layer is 512 palette positions
	// followed by 512 weights, which is why the cases below find the weight of voxel 7 at 512 + 7.
	const int32 LayersOffset = AlphaOffset + 512 + 4;
	// NumBits has to lie in 1 to 24; setting its top byte to 0x40 makes it more than a billion.
	// Position 1 is past a palette that holds only Rock, but a weight of 0 means the position is
	// never used, so that case loads. A changed code byte is still a valid code and merely reads
	// as another distance.
	const FCase Cases[] = {
		{"NumBits 0", [](TArray64<uint8>& B) { B[NumBitsOffset] = 0; }, true},
		{"NumBits 25", [](TArray64<uint8>& B) { B[NumBitsOffset] = 25; }, true},
		{"NumBits huge", [](TArray64<uint8>& B) { B[NumBitsOffset + 3] = 0x40; }, true},
		{"unknown block flag", [](TArray64<uint8>& B) { B[5] |= 1; }, true},
		{"unknown flag bit", [](TArray64<uint8>& B) { B[4] |= 4; }, true},
		{"unknown version", [](TArray64<uint8>& B) { B[0] = 4; }, true},
		{"legacy version without its reader", [](TArray64<uint8>& B) { B[0] = 1; }, true},
		{"weighted layer position past the palette", [=](TArray64<uint8>& B) { B[LayersOffset + 7] = 1; }, true},
		{"unweighted layer position past the palette", [=](TArray64<uint8>& B) { B[LayersOffset + 7] = 1; B[LayersOffset + 512 + 7] = 0; }, false},
		{"a code byte", [](TArray64<uint8>& B) { B[NumBitsOffset + 12] ^= 1; }, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		TArray64<uint8> Damaged = Bytes;
		Case.Damage(Damaged);
		FVoxelSculptTileList Out;
		EXPECT_EQ(Reads(Damaged, Out), !Case.bRefused);
		// A refused read leaves the output empty, not partly filled.
		EXPECT_EQ(Out.IsEmpty(), Case.bRefused);
	}
}


TEST(VoxelVolumeSculptTileListTest, ChunkKeysAndChildren)
{
	// The child of far chunk (-1, 0, 2) at child position (7, 0, 3) is mid chunk (-1, 0, 19).
	const uint16 Index = 7 + 64 * 3;
	EXPECT_EQ(FVoxelVolumeChunk::GetChildKey(FIntVector(-1, 0, 2), Index), FIntVector(-1, 0, 19));
	EXPECT_EQ(FVoxelVolumeChunk::GetChildIndex(FIntVector(-1, 0, 19)), Index);
	// Parent keys round down, so -1 belongs to parent -1 at position 7; plain integer division
	// would give parent 0. On Z, 19 = 2 * 8 + 3.
	EXPECT_EQ(FVoxelVolumeChunk::GetParentKey(FIntVector(-1, 0, 19)), FIntVector(-1, 0, 2));
	EXPECT_EQ(FIntVector(-1, 0, 19) * FVoxelVolumeChunk::MidSize, FIntVector(-64, 0, 1216));

	// Children are written in ascending index whatever the order they were added in.
	const FVoxelBulkPtr Near = MakeNearPtr(MakePackedTileList(2.f));
	FVoxelVolumeBulkPtrIndexedArray Children;
	Children.Add(Near, 300);
	Children.Add(Near, 2);
	Children.Add(Near, 511);
	// Rebuild comes after the last Add and reports whether the set of indices is valid.
	ASSERT_TRUE(Children.Rebuild());
	const FVoxelBulkPtr Mid = FVoxelVolumeChunk::BuildFromChildren(Children, EVoxelVolumeChunkLevel::Mid, 0.5f);
	// The cast relies on the Mid level requested above, which makes the built value a mid chunk.
	const FVoxelVolumeMidChunk& MidChunk = static_cast<const FVoxelVolumeMidChunk&>(*Mid.GetValue());
	ASSERT_EQ(MidChunk.Children.Num(), 3);
	EXPECT_EQ(MidChunk.Children.GetEntries()[0].Index, 2);
	EXPECT_EQ(MidChunk.Children.GetEntries()[2].Index, 511);
	EXPECT_NE(MidChunk.Children.Find(300), nullptr);
	EXPECT_EQ(MidChunk.Children.Find(301), nullptr);
	// The mid chunk gets its own summary while it is built: the near distance 2 becomes 2 / 8 =
	// 0.25 at the child's index.
	EXPECT_EQ(FVoxelSculptPackedValues::Get(*MidChunk.TileList.GetPacked(), 300), 0.25f);

	// Indices past the chunk or twice are refused.
	FVoxelVolumeBulkPtrIndexedArray Past;
	// Valid child indices are 0 to 511, so 512 is the first one refused.
	Past.Add(Near, 512);
	EXPECT_FALSE(Past.Rebuild());
	FVoxelVolumeBulkPtrIndexedArray Twice;
	Twice.Add(Near, 4);
	Twice.Add(Near, 4);
	EXPECT_FALSE(Twice.Rebuild());

	// Writes the layout of a mid chunk by hand: tile list, child count, then an index and a bulk
	// pointer per child. Going through the child array would not do, since Rebuild refuses the
	// very sets that the reader has to be tested with.
	const auto WriteMid = [&](const TArray<uint16>& Indices)
	{
		FVoxelArchiveWriter Writer;
		FVoxelSculptTileList Empty;
		Empty.Serialize(Writer);
		int32 Num = Indices.Num();
		Writer << Num;
		// The archive operators take a mutable reference, so the index, the count and the child
		// pointer are all written from local copies.
		for (uint16 ChildIndex : Indices)
		{
			FVoxelBulkPtr Child = Near;
			Writer << ChildIndex;
			Child.Serialize(Writer, FVoxelVolumeNearChunk::StaticStruct());
		}
		return Writer.Bytes;
	};
	struct FCase
	{
		TArray<uint16> Indices;
		bool bLoads;
	};
	// Unsorted indices are accepted on reading; a repeated index and one past 511 are not.
	const FCase Cases[] = {
		{{9, 3}, true},
		{{9, 9}, false},
		{{512}, false},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelVolumeMidChunk ReadBack;
		const TArray64<uint8> Bytes = WriteMid(Case.Indices);
		FVoxelArchiveReader Reader(Bytes);
		ReadBack.Serialize(Reader);
		EXPECT_EQ(!Reader.IsError(), Case.bLoads);
		// After an error the chunk keeps no children, not even those read before the bad one.
		EXPECT_EQ(ReadBack.Children.Num(), Case.bLoads ? Case.Indices.Num() : 0);
	}
}

TEST(VoxelVolumeSculptTileListTest, HintsWriteTheirKeysAfterTheRootHash)
{
	FVoxelVolumeNearChunkHint Hint;
	Hint.RootHash = {0x0102030405060708ull, 0x1112131415161718ull};
	Hint.FarKey = FIntVector(-1, 2, 3);
	Hint.MidKey = FIntVector(4, 5, 6);
	Hint.NearKey = FIntVector(7, 0, 1);
	const TArray64<uint8> Bytes = Write(Hint);
	ASSERT_EQ(Bytes.Num(), 16 + 9 * 4);
	// The hash fills bytes 0 to 15, so byte 16 is the lowest byte of FarKey.X, and -1 is stored as
	// FF FF FF FF. FarKey may be negative because it is not a position inside a parent.
	EXPECT_EQ(Bytes[16], 0xFF);
	// NearKey starts at 16 + 2 * 12 = 40, and its Z is 8 bytes further on, so byte 48 holds the 1.
	EXPECT_EQ(Bytes[48], 1);

	FVoxelVolumeNearChunkHint ReadBack;
	FVoxelArchiveReader Reader(Bytes);
	ReadBack.Serialize(Reader);
	EXPECT_EQ(ReadBack.RootHash, Hint.RootHash);
	EXPECT_EQ(ReadBack.FarKey, Hint.FarKey);
	EXPECT_EQ(ReadBack.NearKey, Hint.NearKey);

	// A position outside its parent is refused.
	Hint.NearKey = FIntVector(8, 0, 1);
	// Positions inside a parent run from 0 to 7 on each axis, so 8 is the first value too large.
	// The refusal is expected while reading, as an error on the archive.
	FVoxelVolumeNearChunkHint Outside;
	const TArray64<uint8> OutsideBytes = Write(Hint);
	FVoxelArchiveReader OutsideReader(OutsideBytes);
	Outside.Serialize(OutsideReader);
	EXPECT_TRUE(OutsideReader.IsError());
}
