// Height sculpt saves: making and loading them, their stored form, and damaged bytes.

#include "Sculpt/SculptHeightActorTestUtilities.h"

#include <gtest/gtest.h>
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Utilities/VoxelCompressionUtilities.h"

using namespace SculptHeightTest;

namespace
{
	// Runs the asynchronous save to its end and returns a copy, since the future goes away with
	// this call. A save that fails still completes, but with no Data, so callers check Data
	// themselves.
	FVoxelHeightSculptSave MakeSave(AVoxelSculptHeight& Actor, const bool bCompress)
	{
		const TVoxelFuture<FVoxelHeightSculptSave> Future = FVoxelHeightSculptUtilities::GetSave(Actor, bCompress);
		EXPECT_TRUE(PumpUntilComplete(Future));
		return *Future.GetValueChecked();
	}

	void Load(AVoxelSculptHeight& Actor, const FVoxelHeightSculptSave& Save)
	{
		// Completion is all that is checked here. A corrupted save also completes, and the caller
		// finds out from the message log and the unchanged root hash.
		const FVoxelFuture Future = FVoxelHeightSculptUtilities::LoadFromSave(Actor, Save);
		EXPECT_TRUE(PumpUntilComplete(Future));
	}

	// Takes a non-const save because the one Serialize method both reads and writes.
	TArray64<uint8> Store(FVoxelHeightSculptSave& Save)
	{
		FVoxelArchiveWriter Writer;
		Save.Serialize(Writer);
		return Writer.Bytes;
	}

	// Whether stored bytes are refused somewhere on the way to a root.
	bool IsRefused(const TArray64<uint8>& Stored)
	{
		// Damage can show at two stages: first in the stored form, by a reader error, leftover
		// bytes or missing Data, and then in the payload, when ReadSaveBytes gives no root. Either
		// one counts as refused, so callers do not learn which stage caught it.
		FVoxelArchiveReader Reader(Stored);
		FVoxelHeightSculptSave Save;
		Save.Serialize(Reader);
		if (!Reader.IsAtCleanEnd() || !Save.Data)
		{
			return true;
		}
		return !FVoxelHeightSculptUtilities::ReadSaveBytes(*Save.Data).IsValid();
	}

	FVoxelBulkPtr MakeTestRoot()
	{
		return MakeRoot({{3, MakeNearPtr(4.f)}, {17, MakeNearPtr(-8.f)}, {200, MakeNearPtr(120.5f)}}, FIntPoint(-1, 2), 17);
	}
}

// Takes a root through the whole path, once per compression setting: actor to save, save to stored
// bytes, stored bytes to a second save, and that save into an empty actor. Equal root hashes at
// the end stand for equal content.
TEST(VoxelHeightSculptSaveTest, SavesLoadBackToTheSameRoot)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	for (const bool bCompress : {false, true})
	{
		SCOPED_TRACE(bCompress ? "compressed" : "uncompressed");
		AVoxelSculptHeight* Source = NewSculpt(Root);
		const FVoxelHeightSculptSave Save = MakeSave(*Source, bCompress);
		ASSERT_TRUE(Save.Data.IsValid());
		EXPECT_EQ(Save.Data->bCompressed, bCompress);
		if (bCompress)
		{
			// The size is asserted first because the next lines copy the magic out of the start of
			// the blob.
			ASSERT_GE(Save.Data->Bytes.Num(), FVoxelUtilities::CompressedBlobHeaderSize);
			uint64 Magic = 0;
			FMemory::Memcpy(&Magic, Save.Data->Bytes.GetData(), sizeof(Magic));
			EXPECT_EQ(Magic, FVoxelUtilities::CompressedBlobMagic);
		}

		// Through the stored form as well.
		FVoxelHeightSculptSave Copy = Save;
		TArray64<uint8> Stored = Store(Copy);
		FVoxelArchiveReader Reader(Stored);
		FVoxelHeightSculptSave Restored;
		Restored.Serialize(Reader);
		// A clean end means no error and no bytes left over, so Serialize has read exactly what it
		// wrote.
		ASSERT_TRUE(Reader.IsAtCleanEnd());
		ASSERT_TRUE(Restored.Data.IsValid());

		AVoxelSculptHeight* Target = NewSculpt();
		Load(*Target, Restored);
		EXPECT_EQ(Target->Runtime->Data.GetHash(), Root.GetHash());
	}
}

TEST(VoxelHeightSculptSaveTest, AnEmptySculptSavesItsVersionAndNoChunk)
{
	AVoxelSculptHeight* Actor = NewSculpt();
	const FVoxelHeightSculptSave Save = MakeSave(*Actor, false);
	ASSERT_TRUE(Save.Data.IsValid());
	// The first four bytes are the version, 3, as a little-endian int32. The four zero bytes after
	// it stand for the absent chunk.
	EXPECT_EQ(Save.Data->Bytes, (TArray64<uint8>{3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(VoxelHeightSculptSaveTest, EveryPrefixAndFlippedByteOfAStoredSaveIsRefused)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	for (const bool bCompress : {false, true})
	{
		SCOPED_TRACE(bCompress ? "compressed" : "uncompressed");
		FVoxelHeightSculptSave Save = MakeSave(*NewSculpt(Root), bCompress);
		const TArray64<uint8> Stored = Store(Save);
		// The undamaged bytes must pass, or the refusals below would prove nothing.
		ASSERT_FALSE(IsRefused(Stored));

		// Size stops one short of the full length, so the intact save is not among the prefixes,
		// while the empty one is.
		for (int64 Size = 0; Size < Stored.Num(); Size++)
		{
			TArray64<uint8> Prefix(Stored.GetData(), Size);
			EXPECT_TRUE(IsRefused(Prefix)) << "prefix of " << Size << " bytes";
		}
		for (int64 Index = 0; Index < Stored.Num(); Index++)
		{
			// The masks flip the lowest bit, the highest bit and then all bits of a byte. Each
			// changes the byte whatever its value, so no round tests undamaged data by accident.
			for (const uint8 Mask : {uint8(0x01), uint8(0x80), uint8(0xFF)})
			{
				TArray64<uint8> Flipped = Stored;
				Flipped[Index] ^= Mask;
				EXPECT_TRUE(IsRefused(Flipped)) << "byte " << Index << " ^ " << int32(Mask);
			}
		}
	}
}

TEST(VoxelHeightSculptSaveTest, StoredFormsOfOlderSavesAndForgedCountsAreReadSafely)
{
	FVoxelHeightSculptSave Save = MakeSave(*NewSculpt(MakeTestRoot()), false);
	TArray64<uint8> Stored = Store(Save);

	// Saves from before the check word hold 0 there and load unchecked.
	TArray64<uint8> Older = Stored;
	// The check word is the first four bytes of the stored form.
	FMemory::Memzero(Older.GetData(), 4);
	EXPECT_FALSE(IsRefused(Older));

	// A count far past the bytes present is refused before anything is allocated for it.
	struct FCase
	{
		const char* Name;
		int64 Num;
	};
	// The last case is the tightest: it asks for a single byte more than the payload that was
	// stored.
	for (const FCase& Case : {FCase{"negative", -1}, FCase{"huge", int64(1) << 40}, FCase{"one past the end", Save.Data->Bytes.Num() + 1}})
	{
		SCOPED_TRACE(Case.Name);
		// The forged copies start from the bytes with a zero check word. With the real word in
		// place, the changed count could be refused as a mismatch and the count's own limit would
		// go untested.
		TArray64<uint8> Forged = Older;
		// The payload count is an int64 at byte 12 of the stored form. A change to the fields
		// before it must move this offset too.
		FMemory::Memcpy(Forged.GetData() + 12, &Case.Num, sizeof(Case.Num));
		FVoxelArchiveReader Reader(Forged);
		FVoxelHeightSculptSave Read;
		Read.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_FALSE(Read.Data.IsValid());
	}

	// No payload: an invalid save, stored and read as one.
	FVoxelHeightSculptSave Invalid;
	TArray64<uint8> InvalidStored = Store(Invalid);
	FVoxelArchiveReader Reader(InvalidStored);
	// Read starts out holding a valid payload, so the last check shows that reading an invalid
	// save clears Data and does not just leave it unset.
	FVoxelHeightSculptSave Read = Save;
	Read.Serialize(Reader);
	EXPECT_TRUE(Reader.IsAtCleanEnd());
	EXPECT_FALSE(Read.Data.IsValid());
}

// Damages the payload itself and hands it straight to LoadFromSave, so the stored form's check
// word plays no part and the payload reader has to notice the damage.
TEST(VoxelHeightSculptSaveTest, CorruptedSavesReportAndKeepTheRoot)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	const FVoxelHeightSculptSave Good = MakeSave(*NewSculpt(Root), false);
	const FVoxelHeightSculptSave GoodCompressed = MakeSave(*NewSculpt(Root), true);

	struct FCase
	{
		const char* Name;
		bool bCompressed;
		TArray64<uint8> Bytes;
	};
	TArray<FCase> Cases;
	Cases.Add({"truncated", false, TArray64<uint8>(Good.Data->Bytes.GetData(), Good.Data->Bytes.Num() - 1)});
	Cases.Add({"extra byte", false, Good.Data->Bytes});
	Cases.Last().Bytes.Add(0);
	// Plain payload bytes marked as compressed, so they lack the magic that a compressed blob
	// starts with.
	Cases.Add({"not a compressed blob", true, Good.Data->Bytes});
	Cases.Add({"compressed, truncated", true, TArray64<uint8>(GoodCompressed.Data->Bytes.GetData(), GoodCompressed.Data->Bytes.Num() - 1)});

	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// The target holds a different root from the one saved, so the hash comparison would catch
		// a replaced root as well as a cleared one.
		AVoxelSculptHeight* Target = NewSculpt(MakeRoot({{5, MakeNearPtr(1.f)}}));
		const FVoxelBulkHash Before = Target->Runtime->Data.GetHash();

		FVoxelHeightSculptSave Bad;
		const TSharedRef<FVoxelHeightSculptSaveData> Data = MakeShared<FVoxelHeightSculptSaveData>();
		Data->bCompressed = Case.bCompressed;
		Data->Bytes = Case.Bytes;
		Bad.Data = Data;

		// The log is created before the load so that it is there when the message is reported.
		FMessageLog Log;
		Load(*Target, Bad);
		EXPECT_TRUE(Log.Contains(TEXT("Failed to load save: corrupted")));
		EXPECT_EQ(Target->Runtime->Data.GetHash(), Before);
	}

	FMessageLog Log;
	// A save without Data is turned down at once with an invalid future. There is nothing to pump,
	// which is why this does not go through Load.
	EXPECT_FALSE(FVoxelHeightSculptUtilities::LoadFromSave(*NewSculpt(), FVoxelHeightSculptSave()).IsValid());
	EXPECT_TRUE(Log.Contains(TEXT("Save is invalid")));
}

TEST(VoxelHeightSculptSaveTest, DataWithChunksThatDoNotLoadGiveAnInvalidSave)
{
	const FVoxelBulkPtr Root = MakeUnloadableRoot();
	AVoxelSculptHeight* Actor = NewSculpt(Root);

	FMessageLog Log;
	// The save must still complete when a chunk cannot be loaded, since MakeSave waits for it and
	// then reads the value. The failure shows as missing Data.
	const FVoxelHeightSculptSave Save = MakeSave(*Actor, false);
	EXPECT_FALSE(Save.Data.IsValid());
	EXPECT_TRUE(Log.Contains(TEXT("Failed to save")));

	// The failed attempt does not leave a default chunk in the tree in place of the real one.
	const FVoxelBulkPtr& Far = GetRoot(Root).FarChunks.GetEntries()[0].Chunk;
	// If the failed load had put a default chunk here, the entry would count as loaded, and a
	// later save could write that default as if it were real data.
	EXPECT_FALSE(Far.IsLoaded());
}
