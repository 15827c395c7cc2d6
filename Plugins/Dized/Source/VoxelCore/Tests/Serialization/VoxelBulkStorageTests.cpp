/*
 * Checks a store that keeps serialized values in one payload and finds them by hash. Save goes
 * from the root pointers through their children, appends blobs the index lacks, and rewrites the
 * payload with the reachable ones once the waste reaches the byte limit in its second argument.
 * Serialize then writes or reads index and payload as one stream. The helpers build trees and read
 * single leaves back. The last two tests change the worker counts of the shared task scheduler and
 * restore them before comparing results.
 */
#include "VoxelStructTestTypes.h"
#include "VoxelTestUtilities.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
	// Tag is kept in the value as well as in the pattern, because payloads repeat after 256 tags:
	// leaves 0 and 256 hold the same bytes and differ in Tag alone. The loop must set each byte,
	// as SetNumUninitialized leaves them undefined.
	TSharedRef<FVoxelTestLeaf> MakeLeaf(const int32 Tag, const int32 NumBytes = 64)
	{
		const TSharedRef<FVoxelTestLeaf> Leaf = FVoxelUtilities::MakeSharedStruct<FVoxelTestLeaf>(FVoxelTestLeaf::StaticStruct());
		Leaf->Tag = Tag;
		Leaf->Payload.SetNumUninitialized(NumBytes);
		for (int32 Index = 0; Index < NumBytes; Index++)
		{
			Leaf->Payload[Index] = uint8(Tag + Index * 3);
		}
		return Leaf;
	}

	// The node is written with the hashes of its children, so replacing one leaf gives the root
	// new bytes, a new hash and thus a blob of its own.
	FVoxelBulkPtr MakeTree(const int32 Value, const TArray<FVoxelBulkPtr>& Children)
	{
		const TSharedRef<FVoxelTestNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelTestNode>(FVoxelTestNode::StaticStruct());
		Node->Value = Value;
		Node->Children = Children;
		return FVoxelBulkPtr::Create(Node);
	}

	TArray<FVoxelBulkPtr> MakeLeaves(const int32 First, const int32 Num)
	{
		TArray<FVoxelBulkPtr> Leaves;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Leaves.Add(FVoxelBulkPtr::Create(MakeLeaf(First + Index)));
		}
		return Leaves;
	}

	int64 BlobSize(const FVoxelBulkPtr& Ptr)
	{
		return FVoxelBulkPtr::SerializeToBytes(Ptr).Num();
	}

	TArray64<uint8> SaveStorage(FVoxelBulkPayloadStorage& Storage)
	{
		FVoxelArchiveWriter Writer;
		Storage.Serialize(Writer, nullptr);
		EXPECT_FALSE(Writer.IsError());
		return Writer.Bytes;
	}

	bool LoadStorage(FVoxelBulkPayloadStorage& Storage, TConstArrayView64<uint8> Bytes)
	{
		FVoxelArchiveReader Reader(Bytes);
		Storage.Serialize(Reader, nullptr);
		return Reader.IsAtCleanEnd();
	}

	// Reads a stored leaf back through the storage, the way a sculpt asset does.
	int32 LoadTag(FVoxelBulkStorage& Storage, const FVoxelBulkPtr& Ptr)
	{
		// Ptr may hold its value in memory, so a pointer with the hash alone is used to force the
		// read through Storage. -1 stands for a failed load, which works because the tags are not
		// negative.
		const FVoxelBulkPtr Unloaded = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Ptr.GetHash());
		const TSharedRef<FVoxelBulkData> Value = Unloaded.LoadSync(Storage);
		return Value->HasLoadFailed() ? -1 : static_cast<FVoxelTestLeaf&>(*Value).Tag;
	}
}

TEST(VoxelBulkStorage, SavingTheSameRootsTwiceWritesNothingAndZeroWasteCompactsToTheSameContent)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	const TArray<FVoxelBulkPtr> Leaves = MakeLeaves(0, 4);
	const FVoxelBulkPtr Root = MakeTree(1, Leaves);
	// The limit of 1 MiB is far above the waste here, so this save does not compact.
	ASSERT_TRUE(Storage->Save({Root}, 1 << 20));
	int64 Expected = BlobSize(Root);
	for (const FVoxelBulkPtr& Leaf : Leaves)
	{
		Expected += BlobSize(Leaf);
	}
	EXPECT_EQ(Storage->GetTotalSize(), Expected);
	EXPECT_EQ(Storage->GetPayloadSize(), Expected);
	EXPECT_EQ(Storage->NumEntries(), 5);

	ASSERT_TRUE(Storage->Save({Root}, 1 << 20));
	EXPECT_EQ(Storage->GetTotalSize(), Expected);
	EXPECT_EQ(Storage->GetPayloadSize(), Expected);

	// Waste 0 is not below 0: the store is rewritten, with the same blobs.
	ASSERT_TRUE(Storage->Save({Root}, 0));
	EXPECT_EQ(Storage->GetTotalSize(), Expected);
	EXPECT_EQ(Storage->NumEntries(), 5);
	for (int32 Index = 0; Index < Leaves.Num(); Index++)
	{
		EXPECT_EQ(LoadTag(*Storage, Leaves[Index]), Index);
	}
}

TEST(VoxelBulkStorage, ANewVersionWritesOnlyNewValuesAndCompactionKeepsExactlyTheReachableBlobs)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	TArray<FVoxelBulkPtr> Leaves = MakeLeaves(0, 10);
	const FVoxelBulkPtr Old = MakeTree(1, Leaves);
	ASSERT_TRUE(Storage->Save({Old}, 1 << 20));
	const int64 FirstSize = Storage->GetTotalSize();

	const FVoxelBulkPtr Removed = Leaves[3];
	Leaves[3] = FVoxelBulkPtr::Create(MakeLeaf(100));
	const FVoxelBulkPtr New = MakeTree(2, Leaves);
	ASSERT_TRUE(Storage->Save({New}, 1 << 20));
	// New shares nine leaves with Old, so its root and leaf 100 are the additions: 11 entries
	// become 13. The replaced leaf stays readable until a compaction.
	EXPECT_EQ(Storage->GetTotalSize(), FirstSize + BlobSize(New) + BlobSize(Leaves[3]));
	EXPECT_EQ(Storage->NumEntries(), 13);
	EXPECT_EQ(LoadTag(*Storage, Removed), 3);

	// The old root and leaf are waste now; any waste at all is over a limit of 1 byte.
	ASSERT_TRUE(Storage->Save({New}, 1));
	EXPECT_EQ(Storage->NumEntries(), 11);
	EXPECT_FALSE(Storage->HasEntry(Old.GetHash()));
	EXPECT_FALSE(Storage->HasEntry(Removed.GetHash()));
	EXPECT_EQ(Storage->GetTotalSize(), FirstSize + BlobSize(New) + BlobSize(Leaves[3]) - BlobSize(Old) - BlobSize(Removed));
	EXPECT_EQ(Storage->GetPayloadSize(), Storage->GetTotalSize());
	EXPECT_EQ(LoadTag(*Storage, Leaves[3]), 100);
	EXPECT_EQ(LoadTag(*Storage, Leaves[9]), 9);
	EXPECT_EQ(LoadTag(*Storage, Removed), -1);
}

TEST(VoxelBulkStorage, ARootNeitherStoredNorLoadedFailsTheSaveAndWritesNothing)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	const FVoxelBulkPtr Present = FVoxelBulkPtr::Create(MakeLeaf(1));
	const FVoxelBulkPtr Absent = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), FVoxelBulkPtr::Create(MakeLeaf(2)).GetHash());
	// Present could be stored on its own, but one absent root has to fail the save before anything
	// is appended, or the store would hold part of a version.
	EXPECT_FALSE(Storage->Save({Present, Absent}, 1 << 20));
	EXPECT_EQ(Storage->GetTotalSize(), 0);
	EXPECT_EQ(Storage->NumEntries(), 0);
	EXPECT_EQ(Storage->GetPayloadSize(), 0);
}

TEST(VoxelBulkStorage, UnknownHashesAndBadRangesAreReportedMisses)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	const FVoxelBulkPtr Stored = FVoxelBulkPtr::Create(MakeLeaf(1));
	ASSERT_TRUE(Storage->Save({Stored}, 1 << 20));
	const FVoxelBulkPtr Unknown = FVoxelBulkPtr::Create(MakeLeaf(2));

	EXPECT_FALSE(Storage->LoadBytesSync(Unknown.GetHash(), nullptr));
	const TVoxelFuture<TArray<uint8>> Bytes = Storage->LoadBytesAsync(Unknown.GetHash(), nullptr);
	// Not pumped: the future for an unknown hash is already complete when it is returned. The miss
	// is an empty array here and a null pointer in the synchronous call.
	ASSERT_TRUE(Bytes.IsComplete());
	EXPECT_EQ(Bytes.GetValueChecked()->Num(), 0);

	const FVoxelBulkPtr Missing = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Unknown.GetHash());
	const TVoxelFuture<FVoxelBulkData> Future = Missing.LoadAsync(*Storage);
	ASSERT_TRUE(VoxelPumpUntil([&] { return Future.IsComplete(); }));
	EXPECT_TRUE(Future.GetValueChecked()->HasLoadFailed());

	const FVoxelBulkPtr Found = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Stored.GetHash());
	const TVoxelFuture<FVoxelBulkData> FoundFuture = Found.LoadAsync(*Storage);
	ASSERT_TRUE(VoxelPumpUntil([&] { return FoundFuture.IsComplete(); }));
	EXPECT_FALSE(FoundFuture.GetValueChecked()->HasLoadFailed());
	EXPECT_EQ(static_cast<FVoxelTestLeaf&>(*FoundFuture.GetValueChecked()).Tag, 1);

	const int64 Size = Storage->GetPayloadSize();
	uint8 Buffer[16] = {};
	struct FRange
	{
		int64 Offset;
		int32 Size;
		bool bValid;
	};
	// An offset equal to Size is valid when nothing is read, but Size + 1 is refused even for 0
	// bytes. Size - 15 plus 16 ends at Size + 1. The valid sizes stay within the 16 bytes of
	// Buffer.
	const FRange Ranges[] = {
		{0, 16, true},
		{Size - 16, 16, true},
		{Size, 0, true},
		{Size - 15, 16, false}, // one past the end
		{10, -5, false},        // a negative size
		{-1, 4, false},
		{Size + 1, 0, false},
	};
	for (const FRange& Range : Ranges)
	{
		EXPECT_EQ(Storage->ReadBlobSync(Range.Offset, Buffer, Range.Size), Range.bValid) << Range.Offset << " " << Range.Size;
		const TVoxelFuture<TArray<uint8>> Read = Storage->ReadBlobAsync(Range.Offset, Range.Size);
		ASSERT_TRUE(VoxelPumpUntil([&] { return Read.IsComplete(); }));
		// An asynchronous failure shows as an empty array, which is also the answer to a valid
		// read of 0 bytes; ReadBlobSync tells the two apart.
		EXPECT_EQ(Read.GetValueChecked()->Num(), Range.bValid ? Range.Size : 0);
	}

	// A write at Size - 1 would start on the last stored byte, and one at Size + 1 would leave a
	// gap. Both are refused and the payload keeps its size.
	EXPECT_FALSE(Storage->WriteBlob(Size - 1, Buffer, 4));
	EXPECT_FALSE(Storage->WriteBlob(Size + 1, Buffer, 4));
	EXPECT_EQ(Storage->GetPayloadSize(), Size);
}

TEST(VoxelBulkStorage, StoredFormRoundTripsAndEveryPrefixOrForgedEntryLeavesAnEmptyStorage)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	const TArray<FVoxelBulkPtr> Leaves = MakeLeaves(10, 3);
	const FVoxelBulkPtr Root = MakeTree(7, Leaves);
	ASSERT_TRUE(Storage->Save({Root}, 1 << 20));
	const TArray64<uint8> Bytes = SaveStorage(*Storage);

	// Headers, total size, count; then per entry hash, offset, size and dependencies.
	int32 Headers[2];
	std::memcpy(Headers, Bytes.GetData(), 8);
	EXPECT_EQ(Headers[0], 0);
	EXPECT_EQ(Headers[1], 0);

	{
		const TSharedRef<FVoxelBulkPayloadStorage> Loaded = MakeShared<FVoxelBulkPayloadStorage>();
		ASSERT_TRUE(LoadStorage(*Loaded, Bytes));
		EXPECT_EQ(Loaded->NumEntries(), 4);
		EXPECT_EQ(Loaded->GetTotalSize(), Storage->GetTotalSize());
		EXPECT_EQ(LoadTag(*Loaded, Leaves[2]), 12);
		// The loaded index knows the dependencies: saving the same root again writes nothing.
		const FVoxelBulkPtr Unloaded = FVoxelBulkPtr::CreateUnloaded(FVoxelTestNode::StaticStruct(), Root.GetHash());
		ASSERT_TRUE(Loaded->Save({Unloaded}, 1 << 20));
		EXPECT_EQ(Loaded->GetTotalSize(), Storage->GetTotalSize());
	}

	{
		// An empty storage has an empty payload: both forms read back.
		const TSharedRef<FVoxelBulkPayloadStorage> Empty = MakeShared<FVoxelBulkPayloadStorage>();
		const TArray64<uint8> EmptyBytes = SaveStorage(*Empty);
		const TSharedRef<FVoxelBulkPayloadStorage> Loaded = MakeShared<FVoxelBulkPayloadStorage>();
		EXPECT_TRUE(LoadStorage(*Loaded, EmptyBytes));
		EXPECT_EQ(Loaded->NumEntries(), 0);
		ASSERT_TRUE(Loaded->Save({Root}, 1 << 20));
		EXPECT_EQ(LoadTag(*Loaded, Leaves[0]), 10);
	}

	// Stops one byte short of the full form. The last cuts leave a complete index with a short
	// payload, and they must empty the index as well, or entries would point past the data.
	for (int64 Num = 0; Num < Bytes.Num(); Num++)
	{
		const TSharedRef<FVoxelBulkPayloadStorage> Loaded = MakeShared<FVoxelBulkPayloadStorage>();
		EXPECT_FALSE(LoadStorage(*Loaded, TConstArrayView64<uint8>(Bytes.GetData(), Num))) << Num;
		EXPECT_EQ(Loaded->NumEntries(), 0);
		EXPECT_EQ(Loaded->GetTotalSize(), 0);
		EXPECT_EQ(Loaded->GetPayloadSize(), 0);
	}

	// The first entry's offset and size sit after the headers, total, count and its hash.
	constexpr int64 OffsetField = 4 + 4 + 8 + 4 + 16;
	struct FForged
	{
		const char* Rule;
		int64 Field;
		int64 Value;
	};
	// Each case overwrites one 8-byte field and leaves the rest as saved. An offset equal to the
	// total size is already too far, because a blob with any bytes would end past the payload.
	const FForged Cases[] = {
		{"negative offset", OffsetField, -1},
		{"offset past the payload", OffsetField, Storage->GetTotalSize()},
		{"negative size", OffsetField + 8, -5},
		{"size beyond 2^31", OffsetField + 8, int64(1) << 40},
		{"total size beyond the payload", 8, Storage->GetTotalSize() + 1},
		{"negative total size", 8, -1},
	};
	for (const FForged& Case : Cases)
	{
		TArray64<uint8> Forged = Bytes;
		std::memcpy(Forged.GetData() + Case.Field, &Case.Value, 8);
		const TSharedRef<FVoxelBulkPayloadStorage> Loaded = MakeShared<FVoxelBulkPayloadStorage>();
		EXPECT_FALSE(LoadStorage(*Loaded, Forged)) << Case.Rule;
		EXPECT_EQ(Loaded->NumEntries(), 0) << Case.Rule;
	}
	for (const int32 Count : {-1, MAX_int32})
	{
		TArray64<uint8> Forged = Bytes;
		std::memcpy(Forged.GetData() + 16, &Count, 4);
		const TSharedRef<FVoxelBulkPayloadStorage> Loaded = MakeShared<FVoxelBulkPayloadStorage>();
		EXPECT_FALSE(LoadStorage(*Loaded, Forged)) << Count;
	}
}

TEST(VoxelBulkStorage, StoredBytesAreTheSameAtAnyWorkerCount)
{
	// Enough work that the parallel loops really spread over the workers.
	TArray<FVoxelBulkPtr> Leaves;
	for (int32 Index = 0; Index < 1000; Index++)
	{
		Leaves.Add(FVoxelBulkPtr::Create(MakeLeaf(Index, 4096)));
	}
	const FVoxelBulkPtr First = MakeTree(1, Leaves);
	// Replaces 143 of the 1000 leaves, indices 0, 7 and so on to 994. Their old payloads are 143 *
	// 4096 = 585728 bytes of waste, which with the old root stays below 1 MiB, so the second save
	// in SaveAll appends and the third, with limit 1, compacts. Tags from 100000 on cannot match
	// an earlier leaf.
	for (int32 Index = 0; Index < Leaves.Num(); Index += 7)
	{
		Leaves[Index] = FVoxelBulkPtr::Create(MakeLeaf(100000 + Index, 4096));
	}
	const FVoxelBulkPtr Second = MakeTree(2, Leaves);

	// Two saves and a compaction, as a sculpt asset goes through them.
	auto SaveAll = [&]
	{
		const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
		EXPECT_TRUE(Storage->Save({First}, 1 << 20));
		EXPECT_TRUE(Storage->Save({Second}, 1 << 20));
		EXPECT_TRUE(Storage->Save({Second}, 1));
		return SaveStorage(*Storage);
	};

	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	const uint32 SavedForeground = Scheduler.GetNumForegroundWorkers();
	const uint32 SavedBackground = Scheduler.GetNumBackgroundWorkers();
	// Both counts were read first so they can be put back. SaveAll uses EXPECT, which does not
	// return early, so the restore below is reached even after a failed check.
	Scheduler.RestartWorkers(1, 1);
	const TArray64<uint8> OneWorker = SaveAll();
	Scheduler.RestartWorkers(6, 6);
	const TArray64<uint8> SixWorkers = SaveAll();
	Scheduler.RestartWorkers(SavedForeground, SavedBackground);

	// Shows that the payloads are really in the bytes; two empty results would be equal as well.
	EXPECT_GT(OneWorker.Num(), 1000 * 4096);
	EXPECT_TRUE(OneWorker == SixWorkers);
}

TEST(VoxelBulkStorage, AsyncRangeReadsOutliveTheirBulkDataAndNeedNoSecondWorker)
{
	// One background worker: a read must never park it waiting for work queued behind it.
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	const uint32 SavedForeground = Scheduler.GetNumForegroundWorkers();
	const uint32 SavedBackground = Scheduler.GetNumBackgroundWorkers();
	Scheduler.RestartWorkers(1, 1);

	TArray<TVoxelFuture<TArray<uint8>>> Reads;
	for (int32 Index = 0; Index < 64; Index++)
	{
		// The bulk data is gone before the read completes: the bytes were taken at the request.
		TUniquePtr<FByteBulkData> BulkData = MakeUnique<FByteBulkData>();
		BulkData->Lock(LOCK_READ_WRITE);
		uint8* Data = static_cast<uint8*>(BulkData->Realloc(256));
		for (int32 Byte = 0; Byte < 256; Byte++)
		{
			Data[Byte] = uint8(Byte + Index);
		}
		BulkData->Unlock();
		Reads.Add(FVoxelUtilities::AsyncReadBulkDataRange(*BulkData, Index, 16, AIOP_Normal));
	}
	// The result is kept and asserted after the workers are restored, because a failing ASSERT
	// leaves the test at once and would skip the restore.
	const bool bAllComplete = VoxelPumpUntil([&]
	{
		for (const TVoxelFuture<TArray<uint8>>& Read : Reads)
		{
			if (!Read.IsComplete())
			{
				return false;
			}
		}
		return true;
	});
	Scheduler.RestartWorkers(SavedForeground, SavedBackground);

	ASSERT_TRUE(bAllComplete);
	for (int32 Index = 0; Index < Reads.Num(); Index++)
	{
		const TArray<uint8>& Bytes = *Reads[Index].GetValueChecked();
		ASSERT_EQ(Bytes.Num(), 16);
		// Byte b of buffer i holds b + i and the read starts at b = i, hence 2 * i. For i = 63 the
		// ends are 126 and 141, so nothing wraps at 256.
		EXPECT_EQ(Bytes[0], uint8(2 * Index));
		EXPECT_EQ(Bytes[15], uint8(2 * Index + 15));
	}
}
