// The binary, network and text forms of stamp references, and their comparison: round trips,
// empty references, and data that names something else than a stamp or lies about its size.

#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampTestStamps.h"
#include "Engine/NetConnection.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/CoreNet.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Writes a sentinel right after the reference. Reading it back intact shows that the load
	// consumed exactly the bytes that the save produced.
	TArray<uint8> Save(FVoxelStampRef& Ref, const int32 Sentinel = 0x5EED)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		Ref.Serialize(Writer);
		int32 Next = Sentinel;
		Writer << Next;
		return Bytes;
	}

	// Loads Ref from Bytes; returns the int32 after it, or -1 on an archive error.
	int32 Load(FVoxelStampRef& Ref, const TArray<uint8>& Bytes)
	{
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, false);
		Ref.Serialize(Reader);
		// Checked before the sentinel is read, so a failure inside the reference is reported as -1
		// and not as whatever number follows.
		if (Reader.IsError())
		{
			return -1;
		}
		int32 Next = 0;
		Reader << Next;
		return Reader.IsError() ? -1 : Next;
	}

	// A stamp block as a save writes it, with any structure path and body.
	TArray<uint8> MakeBlock(const FString& StructPath, const TArray<uint8>& Body, const TOptional<int32> SizeOverride = {})
	{
		// The payload is the structure path, a null object reference and then the body. It is
		// built separately because its size has to be written in front of it.
		TArray<uint8> Payload;
		{
			FMemoryWriter Memory(Payload);
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			FString Path = StructPath;
			Writer << Path;
			UObject* Null = nullptr;
			Writer << Null;
		}
		Payload.Append(Body);

		TArray<uint8> Bytes;
		FMemoryWriter Memory(Bytes);
		int32 Reserved = 0;
		// Size counts the payload only, not the two leading integers. An override changes the
		// number alone: the payload is still written in full, so the block lies about its length.
		int32 Size = SizeOverride.Get(Payload.Num());
		Memory << Reserved << Size;
		Memory.Serialize(Payload.GetData(), Payload.Num());
		int32 Next = 0x5EED;
		Memory << Next;
		return Bytes;
	}

	FVoxelStampRef MakeHeightRef(const int32 Priority)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Priority = Priority;
		return FVoxelStampRef(Stamp);
	}
}

TEST(VoxelStampRefForms, EmptySavesAsTwoZerosAndLoadsEmpty)
{
	FVoxelStampRef Empty;
	const TArray<uint8> Bytes = Save(Empty);
	// Two zero integers make 8 bytes, and the sentinel adds 4.
	ASSERT_EQ(Bytes.Num(), 12);
	for (int32 Index = 0; Index < 8; Index++)
	{
		EXPECT_EQ(Bytes[Index], 0);
	}

	// A reference holding a stamp (as a typed reference's default does) loads empty.
	FVoxelStampRef Loaded = MakeHeightRef(3);
	EXPECT_EQ(Load(Loaded, Bytes), 0x5EED);
	EXPECT_FALSE(Loaded.IsValid());
}

TEST(VoxelStampRefForms, BinaryRoundTrip)
{
	FVoxelStampTestShapeStamp Stamp;
	Stamp.Radius = 12.f;
	Stamp.Priority = 4;
	FVoxelStampRef Saved(Stamp);
	const TArray<uint8> Bytes = Save(Saved);

	// Starts with a different stamp type, so the load has to replace the stamp object and cannot
	// just fill in the old one.
	FVoxelStampRef Other = MakeHeightRef(1);
	EXPECT_EQ(Load(Other, Bytes), 0x5EED);
	ASSERT_TRUE(Other.GetStamp<FVoxelStampTestShapeStamp>());
	EXPECT_EQ(Other.GetStamp<FVoxelStampTestShapeStamp>()->Radius, 12.f);
	EXPECT_EQ(Other.GetStamp()->Priority, 4);
	// The loaded stamp must point back to the holder that owns it, also when the load created the
	// stamp.
	EXPECT_EQ(Other.GetStamp()->WeakHolder.Pin(), Other.Holder);

	// Same structure: the holder keeps its stamp object.
	FVoxelStampRef Same{FVoxelStampTestShapeStamp()};
	const FVoxelStamp* StampObject = Same.GetStamp();
	EXPECT_EQ(Load(Same, Bytes), 0x5EED);
	// The addresses are compared: the values were loaded into the existing object, so pointers to
	// it stay valid.
	EXPECT_EQ(Same.GetStamp(), StampObject);
	EXPECT_EQ(Same.GetStamp<FVoxelStampTestShapeStamp>()->Radius, 12.f);
}

TEST(VoxelStampRefForms, BinaryBlocksThatAreNotStampsAreSkipped)
{
	const TArray<uint8> Body = {1, 2, 3, 4, 5, 6, 7};
	// In turn: a structure that does not exist, one that is no stamp, a stamp runtime, which is
	// not a stamp either, and an empty path. Finding the sentinel afterwards shows that the reader
	// skipped to the end of the payload by its size.
	for (const TCHAR* Path : {TEXT("/Script/Dized.VoxelNoSuchStamp"), TEXT("/Script/CoreUObject.Vector"), TEXT("/Script/Dized.VoxelStampRuntime"), TEXT("")})
	{
		FVoxelStampRef Ref = MakeHeightRef(9);
		const FVoxelStamp* Before = Ref.GetStamp();
		EXPECT_EQ(Load(Ref, MakeBlock(Path, Body)), 0x5EED) << TCHAR_TO_UTF8(Path);
		EXPECT_EQ(Ref.GetStamp(), Before) << TCHAR_TO_UTF8(Path);
		EXPECT_EQ(Ref.GetStamp()->Priority, 9) << TCHAR_TO_UTF8(Path);
	}
}

TEST(VoxelStampRefForms, BinarySizesOutsideTheArchiveFail)
{
	const TArray<uint8> Body = {1, 2, 3};
	// Two negative sizes, one larger than the archive, and the largest int32, which would overflow
	// if it were added to the read position. Each must raise an archive error before the reference
	// is touched.
	for (const int32 Size : {-1, -100000, 1000, MAX_int32})
	{
		FVoxelStampRef Ref = MakeHeightRef(9);
		const FVoxelStamp* Before = Ref.GetStamp();
		EXPECT_EQ(Load(Ref, MakeBlock(TEXT("/Script/Dized.VoxelHeightStamp"), Body, Size)), -1) << Size;
		EXPECT_EQ(Ref.GetStamp(), Before) << Size;
		EXPECT_EQ(Ref.GetStamp()->Priority, 9) << Size;
	}

	// A payload too short for the stamp it names fails and leaves the reference alone.
	FVoxelStampRef Saved = MakeHeightRef(5);
	TArray<uint8> Bytes = Save(Saved);
	// Cuts off the 4 bytes of the sentinel and the last 8 of the payload, so the stored size now
	// reaches past the end of the data.
	Bytes.SetNum(Bytes.Num() - 12);
	FVoxelStampRef Ref = MakeHeightRef(9);
	EXPECT_EQ(Load(Ref, Bytes), -1);
	EXPECT_EQ(Ref.GetStamp()->Priority, 9);
}

TEST(VoxelStampRefForms, VersionZeroReadsNothing)
{
	FVoxelStampRef Ref = MakeHeightRef(2);
	// At the current version these eight zeros would load as an empty reference. An unmoved read
	// position and a stamp that is still there show that version 0 did not read them at all.
	const TArray<uint8> Zeros = {0, 0, 0, 0, 0, 0, 0, 0};
	FMemoryReader Memory(Zeros);
	Memory.SetCustomVersion(FVoxelStampRefCustomVersion::GUID, 0, TEXT("VoxelStampRefVer"));
	Ref.Serialize(Memory);
	EXPECT_EQ(Memory.Tell(), 0);
	EXPECT_TRUE(Ref.IsValid());
}

TEST(VoxelStampRefForms, Text)
{
	FString Text;
	FVoxelStampRef().ExportTextItem(Text, FVoxelStampRef(), nullptr, 0, nullptr);
	EXPECT_EQ(Text, TEXT("(None)"));

	// Case and inner spaces do not matter. The import must also move Buffer to the end of the
	// text, which the check for the terminating zero confirms.
	for (const TCHAR* Empty : {TEXT("()"), TEXT("(None)"), TEXT("(none)"), TEXT("( )")})
	{
		FVoxelStampRef Ref = MakeHeightRef(1);
		const TCHAR* Buffer = Empty;
		EXPECT_TRUE(Ref.ImportTextItem(Buffer, 0, nullptr, nullptr)) << TCHAR_TO_UTF8(Empty);
		EXPECT_FALSE(Ref.IsValid()) << TCHAR_TO_UTF8(Empty);
		EXPECT_EQ(*Buffer, TEXT('\0')) << TCHAR_TO_UTF8(Empty);
	}

	FVoxelStampTestShapeStamp Stamp;
	Stamp.Radius = 33.f;
	const FVoxelStampRef Saved(Stamp);
	Text.Reset();
	// Compared with an empty default, the export still writes the structure path, followed by the
	// properties that differ from the stamp's own defaults.
	Saved.ExportTextItem(Text, FVoxelStampRef(), nullptr, 0, nullptr);
	EXPECT_TRUE(Text.StartsWith(TEXT("(") + FVoxelStampTestShapeStamp::StaticStruct()->GetPathName() + TEXT(","))) << TCHAR_TO_UTF8(*Text);
	EXPECT_TRUE(Text.EndsWith(TEXT(")")));
	EXPECT_TRUE(Text.Contains(TEXT("Radius="))) << "the export lists what differs from the default";
	EXPECT_FALSE(Text.Contains(TEXT("Smoothness="))) << "and only that";

	FVoxelStampRef Imported;
	const TSharedRef<FVoxelStampRefInner> OldHolder = Imported.Holder;
	// Buffer points into Text, so Text must not change until the import is done.
	const TCHAR* Buffer = *Text;
	ASSERT_TRUE(Imported.ImportTextItem(Buffer, 0, nullptr, nullptr)) << TCHAR_TO_UTF8(*Text);
	// Importing text gives the reference a new holder, so anything that kept the old one does not
	// see the imported stamp. Here OldHolder keeps the old one alive, so the two addresses cannot
	// coincide.
	EXPECT_NE(Imported.Holder, OldHolder);
	ASSERT_TRUE(Imported.GetStamp<FVoxelStampTestShapeStamp>());
	EXPECT_EQ(Imported.GetStamp<FVoxelStampTestShapeStamp>()->Radius, 33.f);
	EXPECT_TRUE(Imported.Identical(&Saved, 0));

	// In turn: empty text, no parentheses, an unclosed one, an unknown structure, one that is no
	// stamp, a stamp without its values, and a missing final parenthesis.
	for (const TCHAR* Bad : {TEXT(""), TEXT("None"), TEXT("(None"), TEXT("(/Script/Dized.VoxelNoSuchStamp,())"), TEXT("(/Script/CoreUObject.Vector,(X=1))"), TEXT("(/Script/Dized.VoxelHeightStamp)"), TEXT("(/Script/Dized.VoxelHeightStamp,(Priority=2)")})
	{
		FVoxelStampRef Ref = MakeHeightRef(1);
		const TCHAR* BadBuffer = Bad;
		EXPECT_FALSE(Ref.ImportTextItem(BadBuffer, 0, nullptr, nullptr)) << TCHAR_TO_UTF8(Bad);
		// A failed import may leave the reference empty or holding a stamp; what it must not hold
		// is the FVector named by one of the texts.
		EXPECT_FALSE(Ref.IsValid() && Ref.GetStamp()->GetStruct() == TBaseStructure<FVector>::Get()) << TCHAR_TO_UTF8(Bad);
	}
}

TEST(VoxelStampRefForms, Identical)
{
	const FVoxelStampRef Empty;
	const FVoxelStampRef A = MakeHeightRef(1);
	const FVoxelStampRef B = MakeHeightRef(1);
	const FVoxelStampRef C = MakeHeightRef(2);
	const FVoxelStampRef Volume{FVoxelVolumeStamp()};
	EXPECT_FALSE(A.Identical(nullptr, 0));
	EXPECT_TRUE(Empty.Identical(&Empty, 0));
	// Two separate empty references are equal, although their holders differ.
	EXPECT_TRUE(FVoxelStampRef().Identical(&Empty, 0));
	EXPECT_FALSE(Empty.Identical(&A, 0));
	EXPECT_FALSE(A.Identical(&Empty, 0));
	EXPECT_TRUE(A.Identical(&B, 0)) << "values are compared, not holders";
	EXPECT_FALSE(A.Identical(&C, 0));
	// A height stamp and a volume stamp are never equal, as the structures differ.
	EXPECT_FALSE(A.Identical(&Volume, 0));
}

namespace
{
	struct FNetResult
	{
		bool bSuccess = false;
		TArray<uint8> Bytes;
	};

	FNetResult NetSave(FVoxelStampRef& Ref, UPackageMap& Map)
	{
		FNetResult Result;
		FMemoryWriter Writer(Result.Bytes);
		Ref.NetSerialize(Writer, &Map, Result.bSuccess);
		return Result;
	}

	// A load counts as successful only if NetSerialize says so and the reader has no error; either
	// one alone could hide a failure.
	bool NetLoad(FVoxelStampRef& Ref, UPackageMap& Map, const TArray<uint8>& Bytes)
	{
		FMemoryReader Reader(Bytes);
		bool bSuccess = false;
		Ref.NetSerialize(Reader, &Map, bSuccess);
		return bSuccess && !Reader.IsError();
	}
}

TEST(VoxelStampRefForms, Network)
{
	UNetConnection* Connection = NewObject<UNetConnection>();
	UPackageMap Map(Connection);

	FVoxelStampTestShapeStamp Stamp;
	Stamp.Radius = 21.f;
	FVoxelStampRef Sent(Stamp);
	const FNetResult Saved = NetSave(Sent, Map);
	ASSERT_TRUE(Saved.bSuccess);

	// Starts with another stamp type, so the received structure has to replace it.
	FVoxelStampRef Received = MakeHeightRef(1);
	ASSERT_TRUE(NetLoad(Received, Map, Saved.Bytes));
	ASSERT_TRUE(Received.GetStamp<FVoxelStampTestShapeStamp>());
	EXPECT_EQ(Received.GetStamp<FVoxelStampTestShapeStamp>()->Radius, 21.f);
	EXPECT_EQ(Received.GetStamp()->WeakHolder.Pin(), Received.Holder);

	FVoxelStampRef Empty;
	const FNetResult SavedEmpty = NetSave(Empty, Map);
	ASSERT_TRUE(SavedEmpty.bSuccess);
	// Received still holds the shape stamp from the previous message, so this shows that an empty
	// message clears an existing stamp.
	ASSERT_TRUE(NetLoad(Received, Map, SavedEmpty.Bytes));
	EXPECT_FALSE(Received.IsValid()) << "no stamp sent: the stamp is released";

	// Without a connection nothing is read.
	UPackageMap Unconnected;
	FVoxelStampRef Kept = MakeHeightRef(4);
	// The bytes are the same ones that loaded correctly above, so the missing connection is the
	// only reason for the refusal.
	EXPECT_FALSE(NetLoad(Kept, Unconnected, Saved.Bytes));
	EXPECT_EQ(Kept.GetStamp()->Priority, 4);

	// A peer naming a structure that is not a stamp is refused.
	TArray<uint8> Forged;
	{
		FMemoryWriter Writer(Forged);
		uint8 bHasStamp = 1;
		// Follows the layout of a real message: the flag, the structure through the package map,
		// then the values. On a byte archive such as FMemoryWriter the single bit takes up a whole
		// byte.
		Writer.SerializeBits(&bHasStamp, 1);
		UObject* NotAStamp = TBaseStructure<FVector>::Get();
		Map.SerializeObject(Writer, UScriptStruct::StaticClass(), NotAStamp);
		double Values[3] = {1, 2, 3};
		// Three doubles are a complete FVector body, so the message is refused for its structure
		// and not for being too short.
		Writer.Serialize(Values, sizeof(Values));
	}
	EXPECT_FALSE(NetLoad(Kept, Map, Forged));
	ASSERT_TRUE(Kept.IsValid());
	EXPECT_TRUE(Kept.GetStamp()->IsA<FVoxelHeightStamp>());
	// Kept has now been through two refused loads and must still hold its first stamp with its
	// first values.
	EXPECT_EQ(Kept.GetStamp()->Priority, 4);
	Connection->MarkAsGarbage();
}
