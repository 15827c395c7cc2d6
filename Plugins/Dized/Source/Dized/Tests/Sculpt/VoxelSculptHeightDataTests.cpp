// The chunk tree of a height sculpt: keys, chunk and root records, loading by hash.

#include "SculptHeightTestUtilities.h"
#include "Serialization/VoxelBulkArchives.h"

using namespace SculptHeightTest;
using namespace FVoxelSculptHeightUtilities;

// A parent spans 16 keys per axis. Division that truncates would put -1 into parent 0 together
// with 0 ... 15, so two different regions would share a key.
TEST(VoxelSculptHeightDataTest, KeysRoundTowardsMinusInfinity)
{
	// Far key (-1, 0) holds the mid keys -16 ... -1 in X.
	EXPECT_EQ(GetParentKey(FIntPoint(-16, 0)), FIntPoint(-1, 0));
	EXPECT_EQ(GetParentKey(FIntPoint(-1, 15)), FIntPoint(-1, 0));
	// -17 lies one below the range of parent -1, so X gives -2; 16 is the first key of parent 1.
	EXPECT_EQ(GetParentKey(FIntPoint(-17, 16)), FIntPoint(-2, 1));
	EXPECT_EQ(GetChildKey(FIntPoint(-1, 0), 0), FIntPoint(-16, 0));
	EXPECT_EQ(GetChildKey(FIntPoint(-1, 0), 15), FIntPoint(-1, 0));
	// Near key (-1, -1) is child 255 of mid (-1, -1).
	EXPECT_EQ(GetParentKey(FIntPoint(-1, -1)), FIntPoint(-1, -1));
	// -1 is the last of the 16 positions on both axes: 15 + 15 * 16 = 255.
	EXPECT_EQ(GetChildIndex(FIntPoint(-1, -1)), 255);
	EXPECT_EQ(GetChildKey(FIntPoint(-1, -1), 255), FIntPoint(-1, -1));
}

TEST(VoxelSculptHeightDataTest, RootsRoundTripInlineAndByHash)
{
	// The bounds checked below show how the indices unfold. Mid child 17 is (1, 1), near child 3
	// is (3, 0) and near child 200 is (8, 12), as 200 = 8 + 12 * 16.
	const FVoxelBulkPtr Root = MakeRoot({{3, MakeNearPtr(4.f)}, {200, MakeNearPtr(-8.f)}}, FIntPoint(-1, 2), 17);

	// An empty root is its version and a count of 0.
	FVoxelSculptHeightData Empty;
	const TArray64<uint8> EmptyBytes = Write(Empty);
	EXPECT_EQ(EmptyBytes, (TArray64<uint8>{3, 0, 0, 0, 0, 0, 0, 0}));

	// Inline (every chunk written in place), then read back to the same hash.
	FVoxelSculptHeightData& Data = const_cast<FVoxelSculptHeightData&>(GetRoot(Root));
	const TArray64<uint8> Inline = Write(Data);
	FVoxelSculptHeightData Read;
	FVoxelArchiveReader Reader(Inline);
	Read.Serialize(Reader);
	ASSERT_TRUE(Reader.IsAtCleanEnd());
	ASSERT_EQ(Read.FarChunks.Num(), 1);
	EXPECT_EQ(Read.FarChunks.GetEntries()[0].Chunk.GetHash(), Data.FarChunks.GetEntries()[0].Chunk.GetHash());
	EXPECT_EQ(Read.Bounds, Data.Bounds);
	// A far chunk is 4096 wide, a mid chunk 256 and a near chunk 16. Child 3 sets the minimum in X
	// (3 * 16 = 48) and Y (0), while child 200 sets the one in Z with its height of -8.
	EXPECT_EQ(Data.Bounds.Min, FVector(-4096 + 256 + 48, 2 * 4096 + 256 + 0, -8));

	// By hash: the root blob holds the far chunk's 16-byte hash.
	const TArray<uint8> Blob = FVoxelBulkPtr::SerializeToBytes(Root);
	// Version, count, the two int32 of the key, then the hash: 32 bytes.
	EXPECT_EQ(Blob.Num(), 4 + 4 + 8 + 16);
	const FVoxelBulkPtr FromBlob = FVoxelBulkPtr::CreateFromBytes(FVoxelSculptHeightData::StaticStruct(), Blob);
	ASSERT_FALSE(FromBlob.IsNull());
	EXPECT_EQ(FromBlob.GetHash(), Root.GetHash());
	// The root is usable without its chunks: each stays unloaded until its hash is resolved.
	EXPECT_FALSE(GetRoot(FromBlob).FarChunks.GetEntries()[0].Chunk.IsLoaded());
}

TEST(VoxelSculptHeightDataTest, DamagedBlobsAreRefused)
{
	const FVoxelBulkPtr Root = MakeRoot({{3, MakeNearPtr(4.f)}, {4, MakeNearPtr(5.f)}});
	const FVoxelBulkPtr Far = GetRoot(Root).FarChunks.GetEntries()[0].Chunk;
	const FVoxelBulkPtr Mid = static_cast<const FVoxelHeightFarChunk&>(*Far.GetValue()).Children.GetEntries()[0].Child;

	// Every level that refers to children by hash goes through the same checks.
	for (const FVoxelBulkPtr& Ptr : {Root, Far, Mid})
	{
		UScriptStruct* Struct = Ptr.GetStruct();
		SCOPED_TRACE(TCHAR_TO_UTF8(*Struct->GetName()));
		const TArray<uint8> Blob = FVoxelBulkPtr::SerializeToBytes(Ptr);
		// The undamaged blob must load first, otherwise the refusals below would prove nothing.
		EXPECT_FALSE(FVoxelBulkPtr::DeserializeOrDefault(Struct, Ptr.GetHash(), &Blob)->HasLoadFailed());
		for (int32 Num = 0; Num < Blob.Num(); Num++)
		{
			// No hash is given here, so parsing alone has to notice the cut. The full length is
			// left out because it is valid.
			EXPECT_TRUE(FVoxelBulkPtr::CreateFromBytes(Struct, TConstArrayView64<uint8>(Blob.GetData(), Num)).IsNull()) << Num;
		}
		// Loading by hash refuses every flipped byte, the bytes of another chunk too.
		for (int32 Index = 0; Index < Blob.Num(); Index++)
		{
			TArray<uint8> Flipped = Blob;
			Flipped[Index] ^= 0x40;
			EXPECT_TRUE(FVoxelBulkPtr::DeserializeOrDefault(Struct, Ptr.GetHash(), &Flipped)->HasLoadFailed()) << Index;
		}
	}
	const TArray<uint8> MidBlob = FVoxelBulkPtr::SerializeToBytes(Mid);
	// The bytes are a sound mid chunk, but the hash asked for is that of the far chunk.
	EXPECT_TRUE(FVoxelBulkPtr::DeserializeOrDefault(FVoxelHeightMidChunk::StaticStruct(), Far.GetHash(), &MidBlob)->HasLoadFailed());
}

TEST(VoxelSculptHeightDataTest, RepeatedKeysAreRefusedAndKeysSortedOnLoad)
{
	const FVoxelBulkPtr Near = MakeNearPtr(1.f);
	const FVoxelBulkPtr Mid = MakeMidChunk({{Near, 0}}, 1.f);
	const FVoxelBulkPtr Far = MakeFarChunk({{Mid, 0}}, 1.f);

	// A root written with its keys out of order, then with one key twice.
	const auto WriteRoot = [&](const TArray<FIntPoint>& Keys)
	{
		FVoxelArchiveWriter Writer;
		int32 Version = 3;
		int32 Num = Keys.Num();
		Writer << Version << Num;
		for (FIntPoint Key : Keys)
		{
			FVoxelBulkPtr Chunk = Far;
			Writer << Key.X << Key.Y;
			Chunk.Serialize(Writer, FVoxelHeightFarChunk::StaticStruct());
		}
		return Writer.Bytes;
	};
	{
		const TArray64<uint8> Bytes = WriteRoot({FIntPoint(2, 0), FIntPoint(-1, 5), FIntPoint(-1, -3)});
		FVoxelSculptHeightData Read;
		FVoxelArchiveReader Reader(Bytes);
		Read.Serialize(Reader);
		ASSERT_TRUE(Reader.IsAtCleanEnd());
		ASSERT_EQ(Read.FarChunks.Num(), 3);
		// Sorted by X first, then by Y.
		EXPECT_EQ(Read.FarChunks.GetEntries()[0].Key, FIntPoint(-1, -3));
		EXPECT_EQ(Read.FarChunks.GetEntries()[1].Key, FIntPoint(-1, 5));
		EXPECT_EQ(Read.FarChunks.GetEntries()[2].Key, FIntPoint(2, 0));
		EXPECT_NE(Read.FarChunks.Find(FIntPoint(-1, 5)), nullptr);
		// (5, -1) is the stored key (-1, 5) with its axes swapped and must not be found.
		EXPECT_EQ(Read.FarChunks.Find(FIntPoint(5, -1)), nullptr);
	}
	{
		const TArray64<uint8> Bytes = WriteRoot({FIntPoint(2, 0), FIntPoint(2, 0)});
		FVoxelSculptHeightData Read;
		FVoxelArchiveReader Reader(Bytes);
		Read.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError());
		// A refused root keeps none of its chunks, not even the first of the two.
		EXPECT_EQ(Read.FarChunks.Num(), 0);
	}

	// A mid chunk with one child index twice.
	{
		FVoxelArchiveWriter Writer;
		// A mid chunk starts with its tile list, empty here, followed by the child count and then
		// an index byte and a chunk for each child.
		FVoxelSculptTileList Tile;
		Tile.Serialize(Writer);
		int32 Num = 2;
		Writer << Num;
		for (int32 Index = 0; Index < 2; Index++)
		{
			uint8 ChildIndex = 9;
			FVoxelBulkPtr Child = Near;
			Writer << ChildIndex;
			Child.Serialize(Writer, FVoxelHeightNearChunk::StaticStruct());
		}
		FVoxelHeightMidChunk Read;
		FVoxelArchiveReader Reader(Writer.Bytes);
		Read.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Read.Children.Num(), 0);
	}
}

TEST(VoxelSculptHeightDataTest, HintsWriteTheirKeysAfterTheRootHash)
{
	FVoxelHeightNearChunkHint Hint;
	Hint.RootHash = {0x0102030405060708ull, 0x1112131415161718ull};
	Hint.FarKey = FIntPoint(-1, 2);
	Hint.MidKey = FIntPoint(3, 4);
	Hint.NearKey = FIntPoint(5, 6);
	const TArray64<uint8> Bytes = Write(Hint);
	// The root hash takes 16 bytes and the three keys two int32 each, 40 bytes in all.
	ASSERT_EQ(Bytes.Num(), 16 + 6 * 4);
	// Both halves of the hash are little-endian, so the lowest byte of each comes first, at
	// offsets 0 and 8.
	EXPECT_EQ(Bytes[0], 0x08);
	EXPECT_EQ(Bytes[8], 0x18);
	// The far key starts at 16, where the -1 in X gives 0xFF bytes, and its Y is at 20. The last
	// value, the near key's Y, is at 16 + 5 * 4 = 36.
	EXPECT_EQ(Bytes[16], 0xFF);
	EXPECT_EQ(Bytes[20], 2);
	EXPECT_EQ(Bytes[36], 6);

	FVoxelHeightNearChunkHint Read;
	FVoxelArchiveReader Reader(Bytes);
	Read.Serialize(Reader);
	EXPECT_EQ(Read.RootHash, Hint.RootHash);
	EXPECT_EQ(Read.NearKey, Hint.NearKey);
}
