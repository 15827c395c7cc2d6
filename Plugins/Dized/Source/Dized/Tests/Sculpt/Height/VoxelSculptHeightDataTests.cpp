// The chunk tree of a height sculpt: keys, chunk and root records, loading by hash.

#include "Sculpt/SculptHeightTestUtilities.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Buffers/VoxelBuffer.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

using namespace SculptHeightTest;
using namespace FVoxelSculptHeightUtilities;

// Parents are found by dividing by 16 and rounding down. For -17 truncation would give -1, the
// parent of -16, while the right parent is -2. Without this, chunks on both sides of 0 would share
// a key.
TEST(VoxelSculptHeightDataTest, KeysRoundTowardsMinusInfinity)
{
	// Far key (-1, 0) holds the mid keys -16 ... -1 in X.
	EXPECT_EQ(GetParentKey(FIntPoint(-16, 0)), FIntPoint(-1, 0));
	EXPECT_EQ(GetParentKey(FIntPoint(-1, 15)), FIntPoint(-1, 0));
	EXPECT_EQ(GetParentKey(FIntPoint(-17, 16)), FIntPoint(-2, 1));
	// A child index is X + 16 * Y within the parent, so index 0 is the parent's lowest corner, -1
	// * 16 = -16 in X, and index 15 is the end of its first row.
	EXPECT_EQ(GetChildKey(FIntPoint(-1, 0), 0), FIntPoint(-16, 0));
	EXPECT_EQ(GetChildKey(FIntPoint(-1, 0), 15), FIntPoint(-1, 0));
	// Near key (-1, -1) is child 255 of mid (-1, -1).
	EXPECT_EQ(GetParentKey(FIntPoint(-1, -1)), FIntPoint(-1, -1));
	// Within its parent the key (-1, -1) is (15, 15), and 15 + 16 * 15 = 255, the largest index a
	// uint8 holds.
	EXPECT_EQ(GetChildIndex(FIntPoint(-1, -1)), 255);
	EXPECT_EQ(GetChildKey(FIntPoint(-1, -1), 255), FIntPoint(-1, -1));
}

TEST(VoxelSculptHeightDataTest, RootsRoundTripInlineAndByHash)
{
	const FVoxelBulkPtr Root = MakeRoot({{3, MakeNearPtr(4.f)}, {200, MakeNearPtr(-8.f)}}, FIntPoint(-1, 2), 17);

	// An empty root is its version and a count of 0.
	FVoxelSculptHeightData Empty;
	const TArray64<uint8> EmptyBytes = Write(Empty);
	EXPECT_EQ(EmptyBytes, (TArray64<uint8>{3, 0, 0, 0, 0, 0, 0, 0}));

	// Inline (every chunk written in place), then read back to the same hash.
	FVoxelSculptHeightData& Data = const_cast<FVoxelSculptHeightData&>(GetRoot(Root));
	// One Serialize serves both reading and writing and is therefore not const, hence the
	// const_cast on the shared root above.
	const TArray64<uint8> Inline = Write(Data);
	FVoxelSculptHeightData Read;
	FVoxelArchiveReader Reader(Inline);
	Read.Serialize(Reader);
	ASSERT_TRUE(Reader.IsAtCleanEnd());
	ASSERT_EQ(Read.FarChunks.Num(), 1);
	EXPECT_EQ(Read.FarChunks.GetEntries()[0].Chunk.GetHash(), Data.FarChunks.GetEntries()[0].Chunk.GetHash());
	EXPECT_EQ(Read.Bounds, Data.Bounds);
	// X: far key -1 gives -4096, mid child 17 is (1, 1) and adds 256, near child 3 is (3, 0) and
	// adds 48. Y: 2 * 4096 + 256 + 0. The lowest height, -8, comes from near child 200 instead.
	EXPECT_EQ(Data.Bounds.Min, FVector(-4096 + 256 + 48, 2 * 4096 + 256 + 0, -8));

	// By hash: the root blob holds the far chunk's 16-byte hash.
	const TArray<uint8> Blob = FVoxelBulkPtr::SerializeToBytes(Root);
	// Version, count, the two key coordinates and the hash: 32 bytes, however large the chunk
	// below is.
	EXPECT_EQ(Blob.Num(), 4 + 4 + 8 + 16);
	const FVoxelBulkPtr FromBlob = FVoxelBulkPtr::CreateFromBytes(FVoxelSculptHeightData::StaticStruct(), Blob);
	ASSERT_FALSE(FromBlob.IsNull());
	EXPECT_EQ(FromBlob.GetHash(), Root.GetHash());
	// Reading a blob must not pull in its children; they stay known by hash until asked for.
	EXPECT_FALSE(GetRoot(FromBlob).FarChunks.GetEntries()[0].Chunk.IsLoaded());
}

TEST(VoxelSculptHeightDataTest, DamagedBlobsAreRefused)
{
	const FVoxelBulkPtr Root = MakeRoot({{3, MakeNearPtr(4.f)}, {4, MakeNearPtr(5.f)}});
	// Both near tiles lie in one mid chunk of one far chunk, so entry 0 is the only one on each
	// level.
	const FVoxelBulkPtr Far = GetRoot(Root).FarChunks.GetEntries()[0].Chunk;
	const FVoxelBulkPtr Mid = static_cast<const FVoxelHeightFarChunk&>(*Far.GetValue()).Children.GetEntries()[0].Child;

	for (const FVoxelBulkPtr& Ptr : {Root, Far, Mid})
	{
		UScriptStruct* Struct = Ptr.GetStruct();
		SCOPED_TRACE(TCHAR_TO_UTF8(*Struct->GetName()));
		const TArray<uint8> Blob = FVoxelBulkPtr::SerializeToBytes(Ptr);
		// The undamaged blob has to load first, or the refusals below would prove nothing.
		EXPECT_FALSE(FVoxelBulkPtr::DeserializeOrDefault(Struct, Ptr.GetHash(), &Blob)->HasLoadFailed());
		// Runs over every shorter length, 0 included, so a cut at any field is covered.
		for (int32 Num = 0; Num < Blob.Num(); Num++)
		{
			EXPECT_TRUE(FVoxelBulkPtr::CreateFromBytes(Struct, TConstArrayView64<uint8>(Blob.GetData(), Num)).IsNull()) << Num;
		}
		// Loading by hash refuses every flipped byte, the bytes of another chunk too.
		for (int32 Index = 0; Index < Blob.Num(); Index++)
		{
			TArray<uint8> Flipped = Blob;
			// Flips a single bit. The result may still parse, for instance as another height, so
			// parsing alone cannot catch it and the hash has to be compared.
			Flipped[Index] ^= 0x40;
			EXPECT_TRUE(FVoxelBulkPtr::DeserializeOrDefault(Struct, Ptr.GetHash(), &Flipped)->HasLoadFailed()) << Index;
		}
	}
	const TArray<uint8> MidBlob = FVoxelBulkPtr::SerializeToBytes(Mid);
	// The bytes are a well-formed mid chunk, so only the mismatch with the requested hash can
	// refuse them.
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
		// Mirrors the root layout by hand, version, count, then key and chunk per entry, because a
		// root built the normal way could not hold a repeated key.
		int32 Version = 3;
		int32 Num = Keys.Num();
		Writer << Version << Num;
		for (FIntPoint Key : Keys)
		{
			// Copied because Serialize needs a pointer it may change, while Far is shared by all
			// entries.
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
		// Sorted by X first, then by Y: (-1, -3), (-1, 5), (2, 0).
		EXPECT_EQ(Read.FarChunks.GetEntries()[0].Key, FIntPoint(-1, -3));
		EXPECT_EQ(Read.FarChunks.GetEntries()[1].Key, FIntPoint(-1, 5));
		EXPECT_EQ(Read.FarChunks.GetEntries()[2].Key, FIntPoint(2, 0));
		EXPECT_NE(Read.FarChunks.Find(FIntPoint(-1, 5)), nullptr);
		// The coordinates of an existing key swapped; a lookup that mixed up X and Y would find
		// it.
		EXPECT_EQ(Read.FarChunks.Find(FIntPoint(5, -1)), nullptr);
	}
	{
		const TArray64<uint8> Bytes = WriteRoot({FIntPoint(2, 0), FIntPoint(2, 0)});
		FVoxelSculptHeightData Read;
		FVoxelArchiveReader Reader(Bytes);
		Read.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError());
		// Besides raising the error, the read must leave no half-filled list behind.
		EXPECT_EQ(Read.FarChunks.Num(), 0);
	}

	// A mid chunk with one child index twice.
	{
		FVoxelArchiveWriter Writer;
		// A mid chunk starts with its own tile, here empty, followed by the child count and then
		// index and chunk per child.
		FVoxelHeightSculptTileList Tile;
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
	// 16 bytes of root hash, then three keys of two int32 each, 40 in all.
	ASSERT_EQ(Bytes.Num(), 16 + 6 * 4);
	// Values are little-endian: the low byte of each hash half comes first, at 0 and 8. The far
	// key begins at 16, where -1 gives 0xFF, its Y sits at 20, and the Y of the near key is the
	// last int32, at 36.
	EXPECT_EQ(Bytes[0], 0x08);
	EXPECT_EQ(Bytes[8], 0x18);
	EXPECT_EQ(Bytes[16], 0xFF);
	EXPECT_EQ(Bytes[20], 2);
	EXPECT_EQ(Bytes[36], 6);

	FVoxelHeightNearChunkHint Read;
	FVoxelArchiveReader Reader(Bytes);
	Read.Serialize(Reader);
	EXPECT_EQ(Read.RootHash, Hint.RootHash);
	EXPECT_EQ(Read.NearKey, Hint.NearKey);
}

namespace
{
	// Writes the old layout: four ints, the key count, all keys, then one int and 256 floats per
	// key. Heights rise by 1 per sample along X and repeat on each row. Keys and HeightPerKey must
	// be of equal length.
	void WriteRawHeights(FArchive& Ar, const TArray<FIntPoint>& Keys, const TArray<float>& HeightPerKey)
	{
		int32 Unused[4] = {0, 1, 2, 3};
		Ar << Unused[0] << Unused[1] << Unused[2] << Unused[3];
		int32 Num = Keys.Num();
		Ar << Num;
		for (FIntPoint Key : Keys)
		{
			Ar << Key.X << Key.Y;
		}
		for (int32 Index = 0; Index < Keys.Num(); Index++)
		{
			int32 Ignored = 0;
			Ar << Ignored;
			for (int32 Sample = 0; Sample < 256; Sample++)
			{
				float Height = HeightPerKey[Index] + Sample % 16;
				Ar << Height;
			}
		}
	}

	// Climbs from the near key to its far key, then looks up each level on the way down. Returns
	// null if a level has no such entry. Chunks on the path must be loaded, as their values are
	// dereferenced, and the result is only valid while Root holds them.
	const FVoxelHeightNearChunk* FindNear(const FVoxelSculptHeightData& Root, const FIntPoint& NearKey)
	{
		const FIntPoint MidKey = GetParentKey(NearKey);
		const FVoxelBulkPtr* Far = Root.FarChunks.Find(GetParentKey(MidKey));
		if (!Far)
		{
			return nullptr;
		}
		const FVoxelBulkPtr* Mid = static_cast<const FVoxelHeightFarChunk&>(*Far->GetValue()).Children.Find(GetChildIndex(MidKey));
		const FVoxelBulkPtr* Near = Mid ? static_cast<const FVoxelHeightMidChunk&>(*Mid->GetValue()).Children.Find(GetChildIndex(NearKey)) : nullptr;
		return Near ? static_cast<const FVoxelHeightNearChunk*>(Near->GetValue().Get()) : nullptr;
	}
}

TEST(VoxelSculptHeightDataTest, OldRootsOfRawHeightsBecomeChunks)
{
	FVoxelArchiveWriter Writer;
	// A key twice keeps its first tile; keys far apart make no chunks in between.
	WriteRawHeights(Writer, {FIntPoint(5, -3), FIntPoint(-1, -1), FIntPoint(5, -3), FIntPoint(40000, 7)}, {10.f, -4.f, 99.f, 1.f});

	FVoxelSculptHeightData Root;
	// Has to be set before Serialize, which turns it into bRelative on the tiles it builds.
	Root.LegacyRelativeHeights = true;
	FVoxelArchiveReader Reader(Writer.Bytes);
	Root.Serialize(Reader);
	ASSERT_TRUE(Reader.IsAtCleanEnd());
	// Four entries, but (5, -3) appears twice. The other far keys are found by dividing by 16
	// twice: (5, -3) gives (0, -1), (-1, -1) stays (-1, -1) and (40000, 7) gives (156, 0).
	EXPECT_EQ(Root.FarChunks.Num(), 3);

	const FVoxelHeightNearChunk* Near = FindNear(Root, FIntPoint(5, -3));
	ASSERT_NE(Near, nullptr);
	ASSERT_TRUE(Near->Tile.Heights.IsValid());
	EXPECT_TRUE(Near->Tile.Heights->bRelative);
	EXPECT_EQ(Near->Tile.Heights->BitsPerValue, 25);
	// Sample 17 is column 1 of row 1, so 10 + 1 = 11. Had the second tile of this key won, it
	// would be 100.
	EXPECT_NEAR(DecodeHeight(*Near->Tile.Heights, 17), 11.f, 1e-4f);
	ASSERT_NE(FindNear(Root, FIntPoint(-1, -1)), nullptr);
	// Each axis takes its minimum from a different place: X from key -1 and Y from key -3, each
	// times 16, and Z from the tile that starts at -4.
	EXPECT_EQ(Root.Bounds.Min, FVector(-16, -48, -4));

	// Every prefix is refused and leaves no far chunk.
	for (int64 Num = 0; Num < Writer.Bytes.Num(); Num += 7)
	{
		// Steps of 7 bytes cut the 4164 bytes inside the 4-byte values as well as between them.
		FVoxelSculptHeightData Prefix;
		FVoxelArchiveReader PrefixReader(TConstArrayView64<uint8>(Writer.Bytes.GetData(), Num));
		Prefix.Serialize(PrefixReader);
		EXPECT_TRUE(PrefixReader.IsError()) << Num;
		EXPECT_EQ(Prefix.FarChunks.Num(), 0) << Num;
	}

	// Keys whose cells overflow are refused.
	FVoxelArchiveWriter Overflow;
	// MAX_int32 / 8 is 268435455, and times 16 cells that passes the int32 range, though the key
	// itself is a valid int32.
	WriteRawHeights(Overflow, {FIntPoint(MAX_int32 / 8, 0)}, {1.f});
	FVoxelSculptHeightData Refused;
	FVoxelArchiveReader OverflowReader(Overflow.Bytes);
	Refused.Serialize(OverflowReader);
	EXPECT_TRUE(OverflowReader.IsError());
}

TEST(VoxelSculptHeightDataTest, OldRootsOfTileMapsMergePerKey)
{
	const FVoxelSurfaceType Rock = NewSurfaceType();
	const FVoxelMetadataRef Wetness = NewChannel<UVoxelFloatMetadata>();
	UObject* WetnessAsset = Wetness.GetMetadata().Resolve();
	ASSERT_NE(WetnessAsset, nullptr);

	FVoxelArchiveWriter Bytes;
	// Object references are written as path strings through this proxy, while the root below is
	// read with the plain reader and so has to resolve them itself.
	FObjectAndNameAsStringProxyArchive Writer(Bytes, false);
	int32 One = 1;
	int32 Ignored = 0;
	// Heights of key (2, 2).
	int32 NumKeys = 1;
	FIntPoint Key(2, 2);
	Writer << One << NumKeys << Key.X << Key.Y << Ignored;
	for (int32 Sample = 0; Sample < 256; Sample++)
	{
		float Height = 3.f;
		Writer << Height;
	}
	// Surface types of keys (2, 2) and (3, 2).
	NumKeys = 2;
	FIntPoint Other(3, 2);
	Writer << Ignored << NumKeys << Key.X << Key.Y << Other.X << Other.Y;
	for (int32 Entry = 0; Entry < 2; Entry++)
	{
		uint8 Coverage[256];
		// All indices are 0 and point at the only palette entry, Rock, with full coverage and
		// weight in the one layer.
		uint8 Index[256] = {};
		uint8 Weight[256];
		FMemory::Memset(Coverage, 255, 256);
		FMemory::Memset(Weight, 255, 256);
		int32 NumLayers = 1;
		int32 NumPalette = 1;
		FVoxelSurfaceType Type = Rock;
		Writer << Ignored;
		Writer.Serialize(Coverage, 256);
		Writer << NumLayers;
		Writer.Serialize(Index, 256);
		Writer.Serialize(Weight, 256);
		Writer << NumPalette << Type;
	}
	// One metadata asset, painted on key (3, 2).
	int32 NumAssets = 1;
	Writer << NumAssets << WetnessAsset;
	NumKeys = 1;
	Writer << Ignored << NumKeys << Other.X << Other.Y << Ignored;
	uint8 Alpha[256];
	FMemory::Memset(Alpha, 128, 256);
	Writer.Serialize(Alpha, 256);
	TSharedPtr<FVoxelBuffer> Values = Wetness.MakeDefaultBuffer(256);
	Writer << Values;

	FVoxelSculptHeightData Root;
	FVoxelArchiveReader Reader(Bytes.Bytes);
	Root.Serialize(Reader);
	ASSERT_TRUE(Reader.IsAtCleanEnd());
	// Tiles from the separate maps meet by key: (2, 2) gets heights and surface types, (3, 2)
	// surface types and metadata. What a key lacks in one map must stay unset and not be filled
	// with defaults.
	const FVoxelHeightNearChunk* First = FindNear(Root, Key);
	const FVoxelHeightNearChunk* Second = FindNear(Root, Other);
	ASSERT_TRUE(First && Second);
	EXPECT_TRUE(First->Tile.Heights.IsValid());
	// LegacyRelativeHeights was left alone here, unlike in the raw heights test, so the heights
	// are absolute.
	EXPECT_FALSE(First->Tile.Heights->bRelative);
	EXPECT_TRUE(First->Tile.SurfaceTypes.IsValid());
	EXPECT_EQ(First->Tile.Metadata.Num(), 0);
	EXPECT_FALSE(Second->Tile.Heights.IsValid());
	EXPECT_TRUE(Second->Tile.SurfaceTypes.IsValid());
	ASSERT_NE(Second->Tile.FindMetadata(Wetness), nullptr);
	EXPECT_EQ(Second->Tile.FindMetadata(Wetness)->Alpha[0], 128);
}

TEST(VoxelSculptHeightDataTest, ReferencedObjectsComeFromLoadedChunks)
{
	const FVoxelSurfaceType Rock = NewSurfaceType();
	const FVoxelMetadataRef Wetness = NewChannel<UVoxelFloatMetadata>();
	// Kept as a mutable chunk so the tile can be filled in before FVoxelBulkPtr::Create wraps it
	// below.
	const TSharedRef<FVoxelHeightNearChunk> Near = MakeNear(1.f);
	float Ones[256];
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(256);
	for (int32 Index = 0; Index < 256; Index++)
	{
		Ones[Index] = 1.f;
		Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Rock);
	}
	Near->Tile.SurfaceTypes = BuildSurfaceTile(Ones, Blends.GetData(), FIntPoint::ZeroValue, 16);
	Near->Tile.Metadata.Add({Wetness, BuildMetadataTile(Ones, *Wetness.MakeDefaultBuffer(256), FIntPoint::ZeroValue, 16)});
	const FVoxelBulkPtr Root = MakeRoot({{0, FVoxelBulkPtr::Create(Near)}});

	TSet<FVoxelObjectPtr> Objects;
	GetRoot(Root).CollectReferencedObjects(Objects);
	// Rock is used by 256 samples but counted once, with the metadata channel as the second
	// object.
	EXPECT_EQ(Objects.Num(), 2);
	EXPECT_TRUE(Objects.Contains(Rock.GetSurfaceTypeInterface()));
	EXPECT_TRUE(Objects.Contains(Wetness.GetMetadata()));

	// Chunks known only by hash refer to nothing yet.
	const FVoxelBulkPtr Unloaded = FVoxelBulkPtr::CreateFromBytes(FVoxelSculptHeightData::StaticStruct(), FVoxelBulkPtr::SerializeToBytes(Root));
	TSet<FVoxelObjectPtr> None;
	GetRoot(Unloaded).CollectReferencedObjects(None);
	// Collecting must not load chunks to find references, so the same root read from its blob
	// yields none.
	EXPECT_EQ(None.Num(), 0);
}

TEST(VoxelSculptHeightDataTest, NearChunksReadInlineKeepTheHashOfWhatTheyWrite)
{
	// A near chunk read inline may be hashed from the bytes it was read from: only when writing
	// it back gives those same bytes, which an older layout or a tile with references need not.
	const FVoxelSurfaceType Rock = NewSurfaceType();
	const FVoxelMetadataRef Wetness = NewChannel<UVoxelFloatMetadata>();
	float Ones[256];
	float Ramp[256];
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(256);
	for (int32 Index = 0; Index < 256; Index++)
	{
		Ones[Index] = 1.f;
		// Runs from 0 to 63.75 in steps of 0.25, so the packed heights are not all equal.
		Ramp[Index] = 0.25f * float(Index);
		Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Rock);
	}

	struct FCase
	{
		const char* Name;
		TFunction<void(FVoxelHeightNearChunk&)> Edit;
		// Of the tile, written over the latest one.
		int32 Version = FVoxelHeightSculptTileList::LatestVersion;
	};
	const FCase Cases[] = {
		{"flat heights", [](FVoxelHeightNearChunk&) {}},
		{"varied heights", [&](FVoxelHeightNearChunk& Near) { Near.Tile.Heights = BuildPackedHeights(Ramp, FIntPoint::ZeroValue, 16, false, 0.01f); }},
		{"relative heights", [&](FVoxelHeightNearChunk& Near) { Near.Tile.Heights = BuildPackedHeights(Ramp, FIntPoint::ZeroValue, 16, true, 1.f); }},
		{"no heights", [](FVoxelHeightNearChunk& Near) { Near.Tile.Heights = nullptr; }},
		{"surface types", [&](FVoxelHeightNearChunk& Near) { Near.Tile.SurfaceTypes = BuildSurfaceTile(Ones, Blends.GetData(), FIntPoint::ZeroValue, 16); }},
		{"metadata", [&](FVoxelHeightNearChunk& Near)
		{
			Near.Tile.Metadata.Add({Wetness, BuildMetadataTile(Ones, *Wetness.MakeDefaultBuffer(256), FIntPoint::ZeroValue, 16)});
		}},
		{"heights of the older layout", [](FVoxelHeightNearChunk&) {}, 2},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const TSharedRef<FVoxelHeightNearChunk> Near = MakeNear(4.f);
		Case.Edit(*Near);
		FVoxelArchiveWriter Writer;
		FVoxelUtilities::SerializeWithStringProxy(*Near, Writer);
		// The tile comes first in a near chunk and its version first in the tile, so the first
		// four bytes are the version. For most cases this writes the same value back; the last one
		// turns it into 2.
		FMemory::Memcpy(Writer.Bytes.GetData(), &Case.Version, sizeof(int32));

		FVoxelArchiveReader Reader(Writer.Bytes);
		// The chunk was written with references as strings, so it has to be read through the same
		// kind of proxy.
		FObjectAndNameAsStringProxyArchive Proxy(Reader, true);
		FVoxelBulkPtr Loaded;
		Loaded.Serialize(Proxy, FVoxelHeightNearChunk::StaticStruct());
		ASSERT_TRUE(Reader.IsAtCleanEnd());
		ASSERT_TRUE(Loaded.IsLoaded());
		// Create hashes what the chunk would write now. If the hash had been taken from the
		// version 2 bytes as read, it would differ here, and equal chunks would no longer be
		// recognised as equal.
		EXPECT_EQ(Loaded.GetHash(), FVoxelBulkPtr::Create(Loaded.GetValue().ToSharedRef()).GetHash());
		// Also holds against the chunk before it was written, so the round trip itself changes
		// nothing that counts for the hash.
		EXPECT_EQ(Loaded.GetHash(), FVoxelBulkPtr::Create(Near).GetHash());
	}
}
