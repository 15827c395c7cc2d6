/*
 * Checks bulk pointers from raw archives up to asynchronous loads. A value becomes bytes, the
 * bytes give its hash, and a pointer made from a hash alone gets the value back by asking a loader
 * for those bytes. FTestLoader plays the loader: tests fill Stored, start loads, then call
 * CompleteAll, since an asynchronous request stays pending until then. Serial ids come from one
 * shared counter, so tests compare them with each other or with 1000 instead of expecting fixed
 * values.
 */
#include "VoxelStructTestTypes.h"
#include "VoxelTestUtilities.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Misc/SecureHash.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
	// Equal arguments give equal bytes, which the hash tests rely on. Payload byte i is Tag * 7 +
	// i cut to 8 bits, so Tag 3 starts at 21 and Tag 4 at 28.
	TSharedRef<FVoxelTestLeaf> MakeLeaf(const int32 Tag, const int32 NumBytes = 8)
	{
		const TSharedRef<FVoxelTestLeaf> Leaf = FVoxelUtilities::MakeSharedStruct<FVoxelTestLeaf>(FVoxelTestLeaf::StaticStruct());
		Leaf->Tag = Tag;
		for (int32 Index = 0; Index < NumBytes; Index++)
		{
			Leaf->Payload.Add(uint8(Tag * 7 + Index));
		}
		return Leaf;
	}

	// Serves bytes it was given, counting requests; completes only when told to.
	class FTestLoader : public FVoxelBulkLoader
	{
	public:
		// Maps a hash to the bytes handed out for it. The loader does not check that they match,
		// which lets tests store damaged or foreign bytes.
		TMap<FVoxelBulkHash, TArray<uint8>> Stored;
		std::atomic<int32> NumAsyncRequests{0};
		TArray<TPair<FVoxelBulkHash, TVoxelPromise<TArray<uint8>>>> Pending;

		TArray<TSharedPtr<FVoxelBulkHintData>> AsyncHints;
		TArray<TSharedPtr<FVoxelBulkHintData>> SyncHints;

		// Leaves the future open even when the bytes are already in Stored, so a test can look at
		// the state between request and completion.
		virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
		{
			NumAsyncRequests++;
			AsyncHints.Add(Hint);
			TVoxelPromise<TArray<uint8>> Promise;
			Pending.Add({Hash, Promise});
			return Promise.GetFuture();
		}
		// Answers at once from Stored, without touching NumAsyncRequests or Pending. An unknown
		// hash gives a null pointer here, whereas CompleteAll answers it with an empty array; a
		// load must treat both as a failure.
		virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
		{
			SyncHints.Add(Hint);
			const TArray<uint8>* Bytes = Stored.Find(Hash);
			return Bytes ? MakeShared<TArray<uint8>>(*Bytes) : TSharedPtr<TArray<uint8>>();
		}
		// Looks the bytes up now and not at request time, so Stored may still change while a load
		// is pending. Resetting Pending keeps a later call from setting the same promise twice.
		void CompleteAll()
		{
			for (const auto& Request : Pending)
			{
				const TArray<uint8>* Bytes = Stored.Find(Request.Key);
				Request.Value.Set(MakeShared<TArray<uint8>>(Bytes ? *Bytes : TArray<uint8>()));
			}
			Pending.Reset();
		}
	};

	// Pumps until the future completes, then takes its value. EXPECT is used because a gtest
	// ASSERT returns without a value and so needs a void function.
	TSharedRef<FVoxelBulkData> WaitForValue(const TVoxelFuture<FVoxelBulkData>& Future)
	{
		EXPECT_TRUE(VoxelPumpUntil([&] { return Future.IsComplete(); }));
		return Future.GetValueChecked();
	}
}

TEST(VoxelArchive, ReaderRefusesOverrunsAndStaysInError)
{
	const uint8 Source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Source, 8));
	EXPECT_EQ(Reader.GetArchiveName(), TEXT("FVoxelArchive"));
	uint8 Destination[12];
	std::memset(Destination, 0xEE, sizeof(Destination));
	// Asks for 12 bytes from an 8-byte source. The read is refused whole, so neither the position
	// nor the destination changes. The 4-byte read after it would fit, but the error is sticky and
	// the 0xEE filling must survive that one too.
	Reader.Serialize(Destination, 12);
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Reader.Tell(), 0);
	Reader.Serialize(Destination, 4);
	for (const uint8 Byte : Destination)
	{
		EXPECT_EQ(Byte, 0xEE);
	}
}

TEST(VoxelArchive, WriterOverwritesAfterSeekingBack)
{
	FVoxelArchiveWriter Writer;
	uint32 Word = 0x04030201;
	Writer << Word;
	Writer.Seek(0);
	uint16 Half = 0xBBAA;
	Writer << Half;
	// Two bytes written over four replace the front and leave the size at 4: in little-endian
	// order 01 02 03 04 becomes AA BB 03 04.
	ASSERT_EQ(Writer.Bytes.Num(), 4);
	EXPECT_EQ(Writer.TotalSize(), 4);
	EXPECT_EQ(Writer.Bytes[0], 0xAA);
	EXPECT_EQ(Writer.Bytes[1], 0xBB);
	EXPECT_EQ(Writer.Bytes[2], 0x03);
	EXPECT_EQ(Writer.Bytes[3], 0x04);
	EXPECT_TRUE(Writer.IsSaving() && Writer.IsPersistent() && Writer.WantBinaryPropertySerialization());
}

TEST(VoxelBulkPtr, HashIsTheShaOfTheWriterBytesAndEqualBytesGiveEqualHashes)
{
	const FVoxelBulkPtr A = FVoxelBulkPtr::Create(MakeLeaf(3));
	const FVoxelBulkPtr B = FVoxelBulkPtr::Create(MakeLeaf(3));
	const FVoxelBulkPtr C = FVoxelBulkPtr::Create(MakeLeaf(4));
	EXPECT_EQ(A.GetHash(), B.GetHash());
	EXPECT_NE(A.GetHash(), C.GetHash());
	EXPECT_NE(A.GetSerialId(), B.GetSerialId());
	// Ids follow the order of creation, not the content: A and B share a hash but not an id. The
	// step of 1 holds because nothing is created between them.
	EXPECT_EQ(B.GetSerialId(), A.GetSerialId() + 1);

	const TArray<uint8> Bytes = FVoxelBulkPtr::SerializeToBytes(A);
	const FSHAHash Digest = FSHA1::HashBuffer(Bytes.GetData(), uint64(Bytes.Num()));
	// The bulk hash is the first 16 of the 20 bytes of the SHA-1 digest.
	EXPECT_EQ(std::memcmp(Digest.Hash, &A.GetHash(), 16), 0);
}

TEST(VoxelBulkPtr, SerialIdsStartAfterOneThousand)
{
	EXPECT_GE(FVoxelBulkPtr::GetSerialCounter(), 1000);
	const int64 Before = FVoxelBulkPtr::GetSerialCounter();
	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(MakeLeaf(1));
	// The counter holds the last id handed out. Starting at 1000 keeps real ids apart from the -1
	// of an unloaded pointer.
	EXPECT_EQ(Ptr.GetSerialId(), Before + 1);
	EXPECT_GE(Ptr.GetSerialId(), 1001);
}

TEST(VoxelBulkPtr, ChildrenTravelByHashInsideKitArchivesAndInlineElsewhere)
{
	const TSharedRef<FVoxelTestNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelTestNode>(FVoxelTestNode::StaticStruct());
	Node->Value = 5;
	// The null in the middle shows where a null child is allowed: by hash it is written, inline it
	// is an error, and the collector leaves it out.
	Node->Children = {FVoxelBulkPtr::Create(MakeLeaf(1, 100)), FVoxelBulkPtr(), FVoxelBulkPtr::Create(MakeLeaf(2, 100))};
	const FVoxelBulkPtr Root = FVoxelBulkPtr::Create(Node);

	// Kit archives: 4 + 4 + 3 * 16 bytes, whatever the children hold.
	const TArray<uint8> Bytes = FVoxelBulkPtr::SerializeToBytes(Root);
	EXPECT_EQ(Bytes.Num(), 8 + 3 * 16);
	const FVoxelBulkPtr Read = FVoxelBulkPtr::CreateFromBytes(FVoxelTestNode::StaticStruct(), TConstArrayView64<uint8>(Bytes.GetData(), Bytes.Num()));
	ASSERT_TRUE(Read);
	EXPECT_EQ(Read.GetHash(), Root.GetHash());
	const FVoxelTestNode& ReadNode = static_cast<const FVoxelTestNode&>(*Read.GetValue());
	ASSERT_EQ(ReadNode.Children.Num(), 3);
	EXPECT_EQ(ReadNode.Children[0].GetHash(), Node->Children[0].GetHash());
	EXPECT_EQ(ReadNode.Children[0].GetSerialId(), -1);
	EXPECT_FALSE(ReadNode.Children[0].IsLoaded());
	EXPECT_TRUE(ReadNode.Children[1].IsNull());

	// Engine archives carry the whole tree inline, and a loaded copy rehashes to the same hash;
	// a null child has no inline form.
	FVoxelBulkPtr RootCopy = Root;
	FVoxelArchiveWriter WithNullChild;
	RootCopy.Serialize(WithNullChild, FVoxelTestNode::StaticStruct());
	EXPECT_TRUE(WithNullChild.IsError());

	// A copy, so that removing the null child here leaves Node complete for the collector checks
	// below. The second leaf moves from index 2 to 1.
	const TSharedRef<FVoxelTestNode> FullNode = FVoxelUtilities::MakeSharedStruct<FVoxelTestNode>(FVoxelTestNode::StaticStruct(), &Node.Get());
	FullNode->Children.RemoveAt(1);
	FVoxelBulkPtr FullRoot = FVoxelBulkPtr::Create(FullNode);
	FVoxelArchiveWriter Writer;
	FullRoot.Serialize(Writer, FVoxelTestNode::StaticStruct());
	EXPECT_GT(Writer.Bytes.Num(), 200);
	FVoxelArchiveReader Reader(Writer.Bytes);
	FVoxelBulkPtr Inline;
	Inline.Serialize(Reader, FVoxelTestNode::StaticStruct());
	EXPECT_TRUE(Reader.IsAtCleanEnd());
	EXPECT_EQ(Inline.GetHash(), FullRoot.GetHash());
	EXPECT_TRUE(static_cast<const FVoxelTestNode&>(*Inline.GetValue()).Children[1].IsLoaded());

	// A pointer without a value cannot be written inline.
	FVoxelArchiveWriter Failing;
	FVoxelBulkPtr Unloaded = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Root.GetHash());
	Unloaded.Serialize(Failing, FVoxelTestLeaf::StaticStruct());
	EXPECT_TRUE(Failing.IsError());

	// The shallow form: this value inline, its children by hash.
	FVoxelArchiveWriter ShallowWriter;
	RootCopy.SerializeShallow(ShallowWriter, FVoxelTestNode::StaticStruct());
	// RootCopy still has the null child, which is accepted here because a hash, null or not, takes
	// 16 bytes: 8 + 48 = 56.
	EXPECT_EQ(ShallowWriter.Bytes.Num(), 8 + 3 * 16);
	FVoxelArchiveReader ShallowReader(ShallowWriter.Bytes);
	FVoxelBulkPtr Shallow;
	Shallow.SerializeShallow(ShallowReader, FVoxelTestNode::StaticStruct());
	EXPECT_EQ(Shallow.GetHash(), Root.GetHash());

	const TArray<FVoxelBulkPtr> Collected = FVoxelUtilities::CollectBulkPtrs(*Node);
	ASSERT_EQ(Collected.Num(), 2);
	EXPECT_EQ(Collected[1].GetHash(), Node->Children[2].GetHash());

	// A value that wraps the collector in a proxy of its own still reports its children.
	FVoxelBulkPtrDependencyCollector Collector;
	FVoxelUtilities::SerializeWithStringProxy(*Node, Collector);
	EXPECT_EQ(Collector.BulkPtrs.Num(), 2);
}

TEST(VoxelBulkPtr, BytesThatDoNotReadBackExactlyGiveNoPointer)
{
	const FVoxelBulkPtr Leaf = FVoxelBulkPtr::Create(MakeLeaf(6, 20));
	const TArray<uint8> Bytes = FVoxelBulkPtr::SerializeToBytes(Leaf);
	TArray<uint8> OneMore = Bytes;
	OneMore.Add(0);
	// The bytes must be used up exactly. One byte too many is refused even though the leaf in
	// front of it is complete, and so is each shorter length, the empty input included.
	EXPECT_FALSE(FVoxelBulkPtr::CreateFromBytes(FVoxelTestLeaf::StaticStruct(), TConstArrayView64<uint8>(OneMore.GetData(), OneMore.Num())));
	for (int32 Num = 0; Num < Bytes.Num(); Num++)
	{
		EXPECT_FALSE(FVoxelBulkPtr::CreateFromBytes(FVoxelTestLeaf::StaticStruct(), TConstArrayView64<uint8>(Bytes.GetData(), Num))) << Num;
	}
}

TEST(VoxelBulkPtr, LoadAsyncTwiceAsksTheLoaderOnceAndSetsTheSerialOnCompletion)
{
	const TSharedRef<FTestLoader> Loader = MakeShared<FTestLoader>();
	const FVoxelBulkPtr Source = FVoxelBulkPtr::Create(MakeLeaf(9, 30));
	Loader->Stored.Add(Source.GetHash(), FVoxelBulkPtr::SerializeToBytes(Source));

	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Source.GetHash());
	const TVoxelFuture<FVoxelBulkData> First = Ptr.LoadAsync(*Loader);
	const TVoxelFuture<FVoxelBulkData> Second = Ptr.LoadAsync(*Loader);
	// Equal states mean that the second call joined the load in flight and did not start another.
	EXPECT_EQ(First.GetState(), Second.GetState());
	// A second pointer to the same hash shares the loader's read too.
	const FVoxelBulkPtr Other = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Source.GetHash());
	const TVoxelFuture<FVoxelBulkData> Third = Other.LoadAsync(*Loader);
	EXPECT_EQ(Loader->NumAsyncRequests.load(), 1);
	EXPECT_EQ(Ptr.GetSerialId(), -1);

	Loader->CompleteAll();
	const TSharedRef<FVoxelBulkData> Value = WaitForValue(First);
	WaitForValue(Third);
	EXPECT_FALSE(Value->HasLoadFailed());
	EXPECT_EQ(static_cast<FVoxelTestLeaf&>(*Value).Tag, 9);
	// Pumped instead of checked once, so the test does not depend on the id being set before the
	// future completes.
	EXPECT_TRUE(VoxelPumpUntil([&] { return Ptr.GetSerialId() > 1000; }));
	EXPECT_TRUE(Ptr.IsLoaded());
}

TEST(VoxelBulkPtr, TheFirstLoadsHintReachesTheLoader)
{
	const TSharedRef<FTestLoader> Loader = MakeShared<FTestLoader>();
	const FVoxelBulkPtr Source = FVoxelBulkPtr::Create(MakeLeaf(3, 8));
	Loader->Stored.Add(Source.GetHash(), FVoxelBulkPtr::SerializeToBytes(Source));
	const TSharedPtr<FVoxelBulkHintData> First = FVoxelUtilities::MakeSharedStruct<FVoxelBulkHintData>(FVoxelTestHintA::StaticStruct());
	const TSharedPtr<FVoxelBulkHintData> Second = FVoxelUtilities::MakeSharedStruct<FVoxelBulkHintData>(FVoxelTestHintB::StaticStruct());

	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Source.GetHash());
	const TVoxelFuture<FVoxelBulkData> Future = Ptr.LoadAsync(*Loader, First);
	// Joins the load in flight: its hint is not sent again.
	(void)Ptr.LoadAsync(*Loader, Second);
	ASSERT_EQ(Loader->AsyncHints.Num(), 1);
	EXPECT_EQ(Loader->AsyncHints[0], First);
	Loader->CompleteAll();
	WaitForValue(Future);

	const FVoxelBulkPtr Unloaded = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Source.GetHash());
	EXPECT_FALSE(Unloaded.LoadSync(*Loader, Second)->HasLoadFailed());
	(void)Unloaded.LoadSync(*Loader);
	// Two synchronous loads of one pointer reach the loader twice, the second with a null hint
	// because none was given. A successful LoadSync therefore does not spare the next call the
	// read.
	ASSERT_EQ(Loader->SyncHints.Num(), 2);
	EXPECT_EQ(Loader->SyncHints[0], Second);
	EXPECT_FALSE(Loader->SyncHints[1]);
}

TEST(VoxelBulkPtr, MissingOrCorruptBytesGiveAFlaggedDefaultValue)
{
	const TSharedRef<FTestLoader> Loader = MakeShared<FTestLoader>();
	const FVoxelBulkPtr Source = FVoxelBulkPtr::Create(MakeLeaf(4, 16));
	TArray<uint8> Corrupt = FVoxelBulkPtr::SerializeToBytes(Source);
	Corrupt.Add(1);
	const FVoxelBulkPtr CorruptSource = FVoxelBulkPtr::Create(MakeLeaf(5, 16));
	// These bytes fail on two counts: a trailing byte, and the content of leaf 4 under the hash of
	// leaf 5. Source is not stored at all, so the loop covers the missing case first and the
	// corrupt case second.
	Loader->Stored.Add(CorruptSource.GetHash(), Corrupt);

	for (const FVoxelBulkHash& Hash : {Source.GetHash(), CorruptSource.GetHash()})
	{
		const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Hash);
		const TSharedRef<FVoxelBulkData> Sync = Ptr.LoadSync(*Loader);
		EXPECT_TRUE(Sync->HasLoadFailed());
		EXPECT_EQ(static_cast<FVoxelTestLeaf&>(*Sync).Tag, 0);
		// The caller gets the flagged default value, but a failed load leaves the pointer itself
		// unloaded.
		EXPECT_FALSE(Ptr.IsLoaded());

		const TVoxelFuture<FVoxelBulkData> Future = Ptr.LoadAsync(*Loader);
		Loader->CompleteAll();
		const TSharedRef<FVoxelBulkData> Async = WaitForValue(Future);
		EXPECT_TRUE(Async->HasLoadFailed());
		EXPECT_EQ(Async->GetStruct(), FVoxelTestLeaf::StaticStruct());
	}
}

TEST(VoxelBulkPtr, BytesOfAnotherHashFailTheLoad)
{
	// Clean bytes of another value, as a wrong or hostile loader would hand them over.
	const TSharedRef<FTestLoader> Loader = MakeShared<FTestLoader>();
	const FVoxelBulkPtr Requested = FVoxelBulkPtr::Create(MakeLeaf(6, 16));
	const FVoxelBulkPtr Other = FVoxelBulkPtr::Create(MakeLeaf(7, 16));
	// These bytes read back as a complete leaf, so parsing cannot catch the mistake; comparing
	// their hash with the requested one does. Tag 0 instead of 7 then shows that the foreign value
	// was dropped.
	Loader->Stored.Add(Requested.GetHash(), FVoxelBulkPtr::SerializeToBytes(Other));

	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateUnloaded(FVoxelTestLeaf::StaticStruct(), Requested.GetHash());
	const TSharedRef<FVoxelBulkData> Sync = Ptr.LoadSync(*Loader);
	EXPECT_TRUE(Sync->HasLoadFailed());
	EXPECT_EQ(static_cast<FVoxelTestLeaf&>(*Sync).Tag, 0);

	const TVoxelFuture<FVoxelBulkData> Future = Ptr.LoadAsync(*Loader);
	Loader->CompleteAll();
	EXPECT_TRUE(WaitForValue(Future)->HasLoadFailed());
}

TEST(VoxelBulkPtr, LoadSyncRecursiveLoadsTheWholeTree)
{
	const TSharedRef<FTestLoader> Loader = MakeShared<FTestLoader>();
	const TSharedRef<FVoxelTestNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelTestNode>(FVoxelTestNode::StaticStruct());
	Node->Children = {FVoxelBulkPtr::Create(MakeLeaf(1)), FVoxelBulkPtr::Create(MakeLeaf(2))};
	const FVoxelBulkPtr Root = FVoxelBulkPtr::Create(Node);
	for (const FVoxelBulkPtr& Ptr : {Root, Node->Children[0], Node->Children[1]})
	{
		Loader->Stored.Add(Ptr.GetHash(), FVoxelBulkPtr::SerializeToBytes(Ptr));
	}

	const FVoxelBulkPtr Unloaded = FVoxelBulkPtr::CreateUnloaded(FVoxelTestNode::StaticStruct(), Root.GetHash());
	FVoxelBulkPtr::LoadSyncRecursive(Unloaded, *Loader);
	ASSERT_TRUE(Unloaded.IsLoaded());
	const FVoxelTestNode& Loaded = static_cast<const FVoxelTestNode&>(*Unloaded.GetValue());
	ASSERT_EQ(Loaded.Children.Num(), 2);
	for (const FVoxelBulkPtr& Child : Loaded.Children)
	{
		// The pointers inside the loaded node must themselves have values and ids now; a tree
		// loaded on the side would leave them unloaded.
		ASSERT_TRUE(Child.IsLoaded());
		EXPECT_GT(Child.GetSerialId(), 1000);
	}
	EXPECT_EQ(static_cast<const FVoxelTestLeaf&>(*Loaded.Children[1].GetValue()).Tag, 2);
}

TEST(VoxelBulkHint, HintsRoundTripByRegistryIndexAndUnknownIndicesFail)
{
	FVoxelBulkHintRegistry& Registry = FVoxelBulkHintRegistry::Get();
	Registry.EnsureBuilt();
	// Index 0 means a null hint, so real structures start at 1. The base structure is not
	// registered and gives -1.
	EXPECT_EQ(Registry.GetStruct(0), nullptr);
	const int32 IndexA = Registry.GetIndex(FVoxelTestHintA::StaticStruct());
	const int32 IndexB = Registry.GetIndex(FVoxelTestHintB::StaticStruct());
	ASSERT_GT(IndexA, 0);
	EXPECT_EQ(IndexB, IndexA + 1); // sorted by name
	EXPECT_EQ(Registry.GetIndex(FVoxelBulkHintData::StaticStruct()), -1);

	TSharedPtr<FVoxelBulkHintData> HintA = FVoxelUtilities::MakeSharedStruct<FVoxelBulkHintData>(FVoxelTestHintB::StaticStruct());
	static_cast<FVoxelTestHintB&>(*HintA).Y = 2.5;
	TSharedPtr<FVoxelBulkHintData> Null;
	FVoxelArchiveWriter Writer;
	FVoxelUtilities::SerializeBulkHintPtr(HintA, Writer);
	FVoxelUtilities::SerializeBulkHintPtr(Null, Writer);
	// One byte of index and 8 for Y, then one byte for the null hint.
	ASSERT_EQ(Writer.Bytes.Num(), 1 + 8 + 1);

	FVoxelArchiveReader Reader(Writer.Bytes);
	TSharedPtr<FVoxelBulkHintData> LoadedA;
	// Starts out set, to show that reading a null hint clears the pointer.
	TSharedPtr<FVoxelBulkHintData> LoadedNull = HintA;
	FVoxelUtilities::SerializeBulkHintPtr(LoadedA, Reader);
	FVoxelUtilities::SerializeBulkHintPtr(LoadedNull, Reader);
	EXPECT_TRUE(Reader.IsAtCleanEnd());
	ASSERT_TRUE(LoadedA);
	EXPECT_EQ(static_cast<FVoxelTestHintB&>(*LoadedA).Y, 2.5);
	EXPECT_FALSE(LoadedNull);

	// A hint whose structure is not in the registry cannot be written without desynchronising.
	TSharedPtr<FVoxelBulkHintData> Unregistered = FVoxelUtilities::MakeSharedStruct<FVoxelBulkHintData>(FVoxelBulkHintData::StaticStruct());
	FVoxelArchiveWriter Refused;
	FVoxelUtilities::SerializeBulkHintPtr(Unregistered, Refused);
	EXPECT_TRUE(Refused.IsError());

	const uint8 Unknown[] = {255, 0, 0, 0, 0};
	FVoxelArchiveReader UnknownReader(TConstArrayView64<uint8>(Unknown, 5));
	TSharedPtr<FVoxelBulkHintData> Out;
	FVoxelUtilities::SerializeBulkHintPtr(Out, UnknownReader);
	EXPECT_TRUE(UnknownReader.IsError());
	// Without a structure for the index the size of the hint is unknown, so the reader goes into
	// error and the pointer stays null.
	EXPECT_FALSE(Out);
}
