// Volume sculpt saves: making and loading them, their stored form, the queries, and damaged bytes.

#include "Sculpt/VolumeSculptSaveTestUtilities.h"

#include <gtest/gtest.h>
#include "Sculpt/Volume/VoxelVolumeSculptSave.h"
#include "Serialization/VoxelArchive.h"
#include "Utilities/VoxelCompressionUtilities.h"

using namespace VolumeSculptSaveTest;

namespace
{
	// Waits for the save on the game thread and returns a copy of the result. A save that fails
	// still completes its future, with a null Payload, so callers check Payload before they use
	// the bytes.
	FVoxelVolumeSculptSave MakeSave(AVoxelSculptVolume& Actor, const bool bCompress)
	{
		const TVoxelFuture<FVoxelVolumeSculptSave> Future = FVoxelVolumeSculptSaveUtilities::GetSave(Actor, bCompress);
		EXPECT_TRUE(PumpUntilComplete(Future));
		return *Future.GetValueChecked();
	}

	// Checks only that the load finished, not that it succeeded. A corrupted save also completes
	// its future, reports a message and keeps the old root, so callers look at the log or at the
	// root afterwards.
	void Load(AVoxelSculptVolume& Actor, const FVoxelVolumeSculptSave& Save)
	{
		const FVoxelFuture Future = FVoxelVolumeSculptSaveUtilities::LoadFromSave(Actor, Save);
		EXPECT_TRUE(PumpUntilComplete(Future));
	}

	// Wraps raw bytes with no check. The flag is independent of the bytes, which lets a test
	// declare plain bytes compressed.
	FVoxelVolumeSculptSave MakeSaveOf(const TArray64<uint8>& Bytes, const bool bCompressed)
	{
		const TSharedRef<FVoxelSculptSavePayload> Payload = MakeShared<FVoxelSculptSavePayload>();
		Payload->bCompressed = bCompressed;
		Payload->Bytes = Bytes;
		FVoxelVolumeSculptSave Save;
		Save.Payload = Payload;
		return Save;
	}

	// Serialize both reads and writes, so it needs a mutable save even when it only writes.
	TArray64<uint8> Store(FVoxelVolumeSculptSave& Save)
	{
		FVoxelArchiveWriter Writer;
		Save.Serialize(Writer);
		return Writer.Bytes;
	}

	// Whether stored bytes are refused somewhere on the way to a root.
	bool IsRefused(const TArray64<uint8>& Stored)
	{
		FVoxelArchiveReader Reader(Stored);
		FVoxelVolumeSculptSave Save;
		Save.Serialize(Reader);
		// The outer archive has to end exactly at the last byte and yield a payload. Only then are
		// the payload's own bytes decoded, so damage in either layer counts as a refusal.
		if (!Reader.IsAtCleanEnd() || !Save.Payload)
		{
			return true;
		}
		return !FVoxelVolumeSculptSaveUtilities::ReadSaveBytes(*Save.Payload).IsValid();
	}
}

TEST(VoxelVolumeSculptSaveTest, SavesLoadBackToTheSameRoot)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	for (const bool bCompress : {false, true})
	{
		SCOPED_TRACE(bCompress ? "compressed" : "uncompressed");
		const FVoxelVolumeSculptSave Save = MakeSave(*NewVolumeSculpt(Root), bCompress);
		ASSERT_TRUE(Save.Payload.IsValid());
		EXPECT_EQ(FVoxelVolumeSculptSaveUtilities::IsCompressedSave(Save), bCompress);
		EXPECT_EQ(FVoxelVolumeSculptSaveUtilities::GetSaveSize(Save), Save.Payload->Bytes.Num());
		if (bCompress)
		{
			ASSERT_GE(Save.Payload->Bytes.Num(), FVoxelUtilities::CompressedBlobHeaderSize);
			uint64 Magic = 0;
			// A compressed payload begins with an 8-byte magic. The size check before it keeps
			// this copy inside the array.
			FMemory::Memcpy(&Magic, Save.Payload->Bytes.GetData(), sizeof(Magic));
			EXPECT_EQ(Magic, FVoxelUtilities::CompressedBlobMagic);
		}

		// Through the stored form as well.
		FVoxelVolumeSculptSave Copy = Save;
		TArray64<uint8> Stored = Store(Copy);
		FVoxelArchiveReader Reader(Stored);
		FVoxelVolumeSculptSave Restored;
		Restored.Serialize(Reader);
		ASSERT_TRUE(Reader.IsAtCleanEnd());
		ASSERT_TRUE(Restored.Payload.IsValid());

		// The target starts empty, so a matching hash below can only come from the restored save.
		AVoxelSculptVolume* Target = NewVolumeSculpt();
		Load(*Target, Restored);
		EXPECT_EQ(Target->SculptDataOwner->Data.GetHash(), Root.GetHash());
		EXPECT_EQ(GetVolumeRoot(Target->SculptDataOwner->Data).Bounds, GetVolumeRoot(Root).Bounds);
	}
}

TEST(VoxelVolumeSculptSaveTest, AnEmptySculptSavesTwelveBytes)
{
	const FVoxelVolumeSculptSave Save = MakeSave(*NewVolumeSculpt(), false);
	ASSERT_TRUE(Save.Payload.IsValid());
	// The first four bytes are the version, here 1; the "version only" case further down cuts the
	// data right behind them.
	EXPECT_EQ(Save.Payload->Bytes, (TArray64<uint8>{1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));

	const FVoxelVolumeSculptSave Compressed = MakeSave(*NewVolumeSculpt(), true);
	ASSERT_TRUE(Compressed.Payload.IsValid());
	TArray64<uint8> Decompressed;
	ASSERT_TRUE(FVoxelUtilities::Decompress(Compressed.Payload->Bytes, Decompressed, false));
	EXPECT_EQ(Decompressed, Save.Payload->Bytes);
	int64 Sizes[2] = {};
	// Behind the 8-byte magic come two 64-bit sizes: the uncompressed size, 12 here, and the size
	// of the compressed data that follows the header.
	FMemory::Memcpy(Sizes, Compressed.Payload->Bytes.GetData() + 8, sizeof(Sizes));
	EXPECT_EQ(Sizes[0], 12);
	EXPECT_EQ(Compressed.Payload->Bytes.Num(), FVoxelUtilities::CompressedBlobHeaderSize + Sizes[1]);
}

TEST(VoxelVolumeSculptSaveTest, SavesOfTheFirstLayoutSkipOneByte)
{
	// A refused load would keep the old root. Starting from the test root therefore makes the
	// chunk count of 0 evidence that these bytes were accepted and replaced it.
	AVoxelSculptVolume* Target = NewVolumeSculpt(MakeTestRoot());
	// Version 0 is followed by one byte that the reader passes over, 0xAB here. The remaining
	// eight bytes equal those behind the version in the twelve-byte save above.
	Load(*Target, MakeSaveOf({0, 0, 0, 0, 0xAB, 7, 0, 0, 0, 0, 0, 0, 0}, false));
	EXPECT_EQ(GetVolumeRoot(Target->SculptDataOwner->Data).Chunks.Num(), 0);
}

TEST(VoxelVolumeSculptSaveTest, CopiesOfASaveAreIdenticalSavesOfTheSameDataAreNot)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	const FVoxelVolumeSculptSave First = MakeSave(*NewVolumeSculpt(Root), false);
	const FVoxelVolumeSculptSave Copy = First;
	const FVoxelVolumeSculptSave Second = MakeSave(*NewVolumeSculpt(Root), false);
	EXPECT_TRUE(First.Identical(&Copy, 0));
	// Equal bytes are not enough for Identical: two saves of one root match byte for byte, as
	// checked next, yet differ. A copy does count as identical, and so do two saves without a
	// payload.
	EXPECT_FALSE(First.Identical(&Second, 0));
	EXPECT_EQ(First.Payload->Bytes, Second.Payload->Bytes);
	const FVoxelVolumeSculptSave Invalid;
	const FVoxelVolumeSculptSave OtherInvalid;
	EXPECT_TRUE(Invalid.Identical(&OtherInvalid, 0));
}

TEST(VoxelVolumeSculptSaveTest, InvalidSavesAreReported)
{
	const FVoxelVolumeSculptSave Invalid;
	FMessageLog Log;
	EXPECT_FALSE(FVoxelVolumeSculptSaveUtilities::IsValidSave(Invalid));
	// Has to come before the calls below, which do log. IsValidSave is the one query here that
	// stays silent.
	EXPECT_TRUE(Log.Messages.IsEmpty());
	EXPECT_FALSE(FVoxelVolumeSculptSaveUtilities::IsCompressedSave(Invalid));
	EXPECT_EQ(FVoxelVolumeSculptSaveUtilities::GetSaveSize(Invalid), 0);
	// With no payload the returned future is itself invalid, unlike the completed future of a
	// corrupted save, so the Load helper cannot be used here.
	EXPECT_FALSE(FVoxelVolumeSculptSaveUtilities::LoadFromSave(*NewVolumeSculpt(), Invalid).IsValid());
	// One message each from IsCompressedSave, GetSaveSize and LoadFromSave.
	EXPECT_EQ(Log.Messages.FilterByPredicate([](const FString& Message) { return Message.Contains(TEXT("Save is invalid")); }).Num(), 3);
}

TEST(VoxelVolumeSculptSaveTest, EveryPrefixAndFlippedByteOfAStoredSaveIsRefused)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	for (const bool bCompress : {false, true})
	{
		SCOPED_TRACE(bCompress ? "compressed" : "uncompressed");
		FVoxelVolumeSculptSave Save = MakeSave(*NewVolumeSculpt(Root), bCompress);
		const TArray64<uint8> Stored = Store(Save);
		// The undamaged bytes must pass first, or the refusals below would prove nothing.
		ASSERT_FALSE(IsRefused(Stored));

		for (int64 Size = 0; Size < Stored.Num(); Size++)
		{
			EXPECT_TRUE(IsRefused(TArray64<uint8>(Stored.GetData(), Size))) << "prefix of " << Size << " bytes";
		}
		for (int64 Index = 0; Index < Stored.Num(); Index++)
		{
			// The masks flip the lowest bit, the highest bit and all eight bits. XOR with a
			// nonzero mask changes the byte whatever its value, so no case repeats the intact
			// save.
			for (const uint8 Mask : {uint8(0x01), uint8(0x80), uint8(0xFF)})
			{
				TArray64<uint8> Flipped = Stored;
				Flipped[Index] ^= Mask;
				EXPECT_TRUE(IsRefused(Flipped)) << "byte " << Index << " ^ " << int32(Mask);
			}
		}
	}
}

TEST(VoxelVolumeSculptSaveTest, ForgedCountsAreRefusedBeforeAllocating)
{
	FVoxelVolumeSculptSave Save = MakeSave(*NewVolumeSculpt(MakeTestRoot()), false);
	TArray64<uint8> Stored = Store(Save);
	// Saves from before the check word hold 0 there and load unchecked.
	FMemory::Memzero(Stored.GetData(), 4);
	// With the check word out of the way the bytes still load, so the refusals below come from the
	// test of the count itself.
	EXPECT_FALSE(IsRefused(Stored));

	// A negative count, a huge one, and one that exceeds the real count by a single byte.
	for (const int64 Num : {int64(-1), int64(1) << 40, Save.Payload->Bytes.Num() + 1})
	{
		SCOPED_TRACE(Num);
		TArray64<uint8> Forged = Stored;
		// The payload's byte count is a 64-bit value at offset 12 of the stored form.
		FMemory::Memcpy(Forged.GetData() + 12, &Num, sizeof(Num));
		FVoxelArchiveReader Reader(Forged);
		FVoxelVolumeSculptSave Read;
		Read.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_FALSE(Read.Payload.IsValid());
	}
}

TEST(VoxelVolumeSculptSaveTest, CorruptedSavesReportAndKeepTheRoot)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	const FVoxelVolumeSculptSave Good = MakeSave(*NewVolumeSculpt(Root), false);
	const FVoxelVolumeSculptSave GoodCompressed = MakeSave(*NewVolumeSculpt(Root), true);
	const TArray64<uint8>& Bytes = Good.Payload->Bytes;

	struct FCase
	{
		const char* Name;
		bool bCompressed;
		TArray64<uint8> Bytes;
	};
	TArray<FCase> Cases;
	Cases.Add({"truncated", false, TArray64<uint8>(Bytes.GetData(), Bytes.Num() - 1)});
	Cases.Add({"extra byte", false, Bytes});
	// Appends to the copy held by the case just added, so the bytes of Good stay intact for the
	// later cases.
	Cases.Last().Bytes.Add(0);
	Cases.Add({"version only", false, TArray64<uint8>(Bytes.GetData(), 4)});
	Cases.Add({"not a compressed blob", true, Bytes});
	Cases.Add({"compressed, truncated", true, TArray64<uint8>(GoodCompressed.Payload->Bytes.GetData(), GoodCompressed.Payload->Bytes.Num() - 1)});
	// A payload without bytes is not the same as no payload: it takes the corrupted path below,
	// not the "Save is invalid" one.
	Cases.Add({"empty", false, {}});

	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Differs from the saved root, so an equal hash after the load shows that the target was
		// left alone.
		const FVoxelBulkPtr Kept = MakeVolumeRoot({{FIntVector(5, 5, 5), MakeNearPtr(1.f)}});
		AVoxelSculptVolume* Target = NewVolumeSculpt(Kept);
		FMessageLog Log;
		Load(*Target, MakeSaveOf(Case.Bytes, Case.bCompressed));
		EXPECT_TRUE(Log.Contains(TEXT("Failed to load save: corrupted")));
		EXPECT_EQ(Target->SculptDataOwner->Data.GetHash(), Kept.GetHash());
	}
}

TEST(VoxelVolumeSculptSaveTest, DataWithChunksThatDoNotLoadGiveAnInvalidSave)
{
	const FVoxelBulkPtr Root = MakeUnloadableVolumeRoot();
	FMessageLog Log;
	// The future completes even though a chunk cannot be loaded; the failure shows as a null
	// Payload and a message.
	const FVoxelVolumeSculptSave Save = MakeSave(*NewVolumeSculpt(Root), false);
	EXPECT_FALSE(Save.Payload.IsValid());
	EXPECT_TRUE(Log.Contains(TEXT("Failed to save")));

	// The failed attempt does not leave a default chunk in the tree in place of the real one.
	EXPECT_FALSE(GetVolumeRoot(Root).Chunks.GetEntries()[0].Chunk.IsLoaded());
}
