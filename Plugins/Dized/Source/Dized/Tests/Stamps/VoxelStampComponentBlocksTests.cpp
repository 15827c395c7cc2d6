/*
 * Checks that the component's serialized blocks leave the archive at the byte where the next value
 * starts. Each test writes a block into memory, puts a sentinel behind it and reads both back, so
 * a reader that consumes too much or too little gets a wrong sentinel. Input that can't be read
 * must set the archive's error flag.
 */
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Stamps/VoxelStampComponentBlocks.h"

#include <gtest/gtest.h>

TEST(VoxelStampComponentBlocksTest, TheLegacyBlockIsSkippedOrRefused)
{
	struct FCase
	{
		int32 BlockVersion;
		bool bError;
	};
	// A block as older saves wrote it, followed by a sentinel the reader must land on.
	const auto Write = [](const int32 BlockVersion)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		int32 Version = BlockVersion;
		Writer << Version;
		if (BlockVersion <= 0)
		{
			uint32 Flags = 0;
			int64 Size = 3;
			uint8 Payload[3] = {1, 2, 3};
			Writer << Flags << Size;
			Writer.Serialize(Payload, 3);
		}
		else if (BlockVersion > 2)
		{
			// The size counts its own 4 bytes as well as the 6 of payload, so after reading it a
			// reader has 10 - 4 = 6 bytes left to skip.
			int32 Size = 4 + 6;
			uint8 Payload[6] = {};
			Writer << Size;
			Writer.Serialize(Payload, 6);
		}
		int32 Sentinel = 0x5EED;
		Writer << Sentinel;
		return Bytes;
	};
	// Versions 1 and 2 are written without a body and must be refused, so the sentinel is not read
	// for them.
	for (const FCase& Case : {FCase{0, false}, FCase{-1, false}, FCase{1, true}, FCase{2, true}, FCase{3, false}, FCase{9, false}})
	{
		const TArray<uint8> Bytes = Write(Case.BlockVersion);
		FMemoryReader Reader(Bytes, true);
		FVoxelStampComponentBlocks::SkipLegacyStampBlock(Reader, nullptr);
		EXPECT_EQ(Reader.IsError(), Case.bError) << Case.BlockVersion;
		if (!Case.bError)
		{
			int32 Sentinel = 0;
			Reader << Sentinel;
			EXPECT_EQ(Sentinel, 0x5EED) << Case.BlockVersion << ": the stream stays aligned";
		}
	}
}

TEST(VoxelStampComponentBlocksTest, TheInstancedBlockReadsWhatItWrites)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes, true);
	FVoxelStampComponentBlocks::SerializeInstancedBlock(Writer, nullptr);
	EXPECT_EQ(Bytes.Num(), 8) << "the version and the size of an empty block";

	int32 Sentinel = 0x5EED;
	Writer << Sentinel;
	FMemoryReader Reader(Bytes, true);
	FVoxelStampComponentBlocks::SerializeInstancedBlock(Reader, nullptr);
	Reader << Sentinel;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Sentinel, 0x5EED);

	// Six of the eight bytes: the version is whole, but the size is cut after two.
	const TArray<uint8> Truncated(Bytes.GetData(), 6);
	FMemoryReader Short(Truncated, true);
	FVoxelStampComponentBlocks::SerializeInstancedBlock(Short, nullptr);
	EXPECT_TRUE(Short.IsError());
}
