/*
 * Checks that a size scope puts a 4-byte size ahead of a block and brings a reader to the block's
 * end however much it read. WriteBlock makes the block; the tests then read it back, damage its
 * size, or send it to a writer without a position. The last test covers the count and capacity of
 * a resized array.
 */
#include "Utilities/VoxelArrayUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

namespace
{
	void WriteBlock(FArchive& Ar, const int32 NumPayloadBytes)
	{
		// The size is known only once the payload is written, so the scope has to stay open until
		// the loop is done.
		FVoxelSerializationSizeScope Scope(Ar);
		for (int32 Index = 0; Index < NumPayloadBytes; Index++)
		{
			uint8 Byte = uint8(Index + 1);
			Ar << Byte;
		}
	}

	// An archive that cannot tell its position.
	class FPositionlessWriter : public FArchive
	{
	public:
		TArray<uint8> Bytes;

		FPositionlessWriter()
		{
			SetIsSaving(true);
		}
		virtual void Serialize(void* Data, const int64 Length) override
		{
			Bytes.Append(static_cast<const uint8*>(Data), int32(Length));
		}
	};
}

TEST(VoxelSerializationSizeScope, SizeCountsItsOwnField)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	WriteBlock(Writer, 10);
	int32 Trailer = 0x55;
	Writer << Trailer;

	ASSERT_EQ(Bytes.Num(), 18);
	int32 StoredSize = 0;
	FMemory::Memcpy(&StoredSize, Bytes.GetData(), 4);
	// The size includes its own 4 bytes: 4 + 10 = 14, the offset where the trailer starts.
	EXPECT_EQ(StoredSize, 14);
	EXPECT_EQ(Bytes[4], 1);
	EXPECT_EQ(Bytes[13], 10);
}

TEST(VoxelSerializationSizeScope, ReaderSkipsWhatItDoesNotRead)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	WriteBlock(Writer, 10);
	int32 Trailer = 0x1234;
	Writer << Trailer;

	// Reads less than the block: skips to its end.
	{
		FMemoryReader Reader(Bytes);
		{
			FVoxelSerializationSizeScope Scope(Reader);
			uint8 First = 0;
			Reader << First;
			EXPECT_EQ(First, 1);
		}
		EXPECT_EQ(Reader.Tell(), 14);
		int32 Read = 0;
		Reader << Read;
		EXPECT_EQ(Read, 0x1234);
		EXPECT_FALSE(Reader.IsError());
	}
	// Reads past the block: moved back to its end.
	{
		FMemoryReader Reader(Bytes);
		{
			FVoxelSerializationSizeScope Scope(Reader);
			// 12 bytes read from offset 4 end at 16, past the block's end at 14 but inside the
			// 18-byte archive, so the read itself does not fail.
			uint8 Payload[12];
			Reader.Serialize(Payload, sizeof(Payload));
		}
		EXPECT_EQ(Reader.Tell(), 14);
	}
}

TEST(VoxelSerializationSizeScope, CorruptSizeFailsTheArchive)
{
	// 0 and 3 are too small for the 4-byte field itself, -8 is negative, and 1000 runs past the 14
	// bytes written.
	const int32 BadSizes[] = { 0, 3, -8, 1000 };
	for (const int32 BadSize : BadSizes)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		WriteBlock(Writer, 10);
		FMemory::Memcpy(Bytes.GetData(), &BadSize, 4);

		FMemoryReader Reader(Bytes);
		{
			FVoxelSerializationSizeScope Scope(Reader);
		}
		EXPECT_TRUE(Reader.IsError()) << BadSize;
		EXPECT_EQ(Reader.Tell(), 4) << "a corrupt size must not move the reader";
	}
}

TEST(VoxelSerializationSizeScope, NoSizeFieldWithoutAPosition)
{
	FPositionlessWriter Writer;
	WriteBlock(Writer, 10);
	EXPECT_EQ(Writer.Bytes.Num(), 10);
}

TEST(VoxelArrayUtilities, ResizeUninitialized)
{
	TArray<int32> Array;
	FVoxelUtilities::ResizeUninitialized(Array, 100);
	EXPECT_EQ(Array.Num(), 100);
	EXPECT_EQ(Array.Max(), 100);

	FVoxelUtilities::ResizeUninitialized(Array, 10);
	EXPECT_EQ(Array.Num(), 10);
	EXPECT_EQ(Array.Max(), 100);

	// One element over the capacity forces a reallocation, to exactly 101 with no slack.
	FVoxelUtilities::ResizeUninitialized(Array, 101);
	EXPECT_EQ(Array.Num(), 101);
	EXPECT_EQ(Array.Max(), 101);
}
