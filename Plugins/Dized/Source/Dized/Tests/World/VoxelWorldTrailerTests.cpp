/*
 * Checks FVoxelWorldTrailer::Serialize against hand-built bytes in memory archives. A saved
 * trailer is an 8-byte tag and an int32 version, 12 bytes in all. Loading must rewind when the tag
 * is absent, step over the payload that versions below 2 carry, and flag an error when that
 * payload does not fit the input.
 */
#include "World/VoxelWorldTrailer.h"

#include "Serialization/BulkData.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

namespace
{
	TArray<uint8> Bytes(std::initializer_list<uint8> List)
	{
		TArray<uint8> Result;
		for (const uint8 Byte : List)
		{
			Result.Add(Byte);
		}
		return Result;
	}
}

TEST(VoxelWorldTrailerTest, TrailerIsTagThenVersion)
{
	FByteBulkData Legacy;
	TArray<uint8> Saved;
	FMemoryWriter Writer(Saved, true);
	FVoxelWorldTrailer::Serialize(Writer, nullptr, Legacy);
	// The tag is stored low byte first: 0x56 is 'V' and the top byte, 0x41, is the final 'A'.
	EXPECT_EQ(Saved, Bytes({'V', 'O', 'X', 'E', 'L', '_', 'L', 'A', 2, 0, 0, 0}));
	static_assert(FVoxelWorldTrailer::Tag == 0x414C5F4C45584F56);

	FMemoryReader Reader(Saved, true);
	FVoxelWorldTrailer::Serialize(Reader, nullptr, Legacy);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Reader.Tell(), Saved.Num());
}

TEST(VoxelWorldTrailerTest, LoadingWithoutTheTrailerLeavesTheArchiveWhereItWas)
{
	FByteBulkData Legacy;
	for (const TArray<uint8>& Data : {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), Bytes({1, 2, 3}), Bytes({})})
	{
		FMemoryReader Reader(Data, true);
		FVoxelWorldTrailer::Serialize(Reader, nullptr, Legacy);
		EXPECT_FALSE(Reader.IsError()) << Data.Num();
		EXPECT_EQ(Reader.Tell(), 0) << Data.Num();
	}
}

TEST(VoxelWorldTrailerTest, LegacyPayloadsAreSkippedAndBadOnesFail)
{
	FByteBulkData Legacy;
	const auto MakeLegacy = [](int32 Version, uint32 Flags, int64 Size, int32 NumBytes)
	{
		TArray<uint8> Data = Bytes({'V', 'O', 'X', 'E', 'L', '_', 'L', 'A'});
		FMemoryWriter Writer(Data, true);
		// A new writer starts at offset 0 and would overwrite the tag.
		Writer.Seek(Data.Num());
		Writer << Version << Flags << Size;
		for (int32 Index = 0; Index < NumBytes; ++Index)
		{
			uint8 Byte = uint8(Index);
			Writer << Byte;
		}
		return Data;
	};
	struct FCase
	{
		const char* Name;
		TArray<uint8> Data;
		bool bError;
		// Where a successful read stops; -1: at the end of the data.
		int32 End = -1;
	};
	// The header takes 8 + 4 + 4 + 8 = 24 bytes, so version 1 with five payload bytes ends at 29.
	// The size 1 << 40 has its low 32 bits clear: cut to 32 bits it would pass for an empty
	// payload. Version 3 stops at 12, right after the version, although more bytes follow.
	const FCase Cases[] = {
		{"version 1 with its payload", MakeLegacy(1, 0, 5, 5), false},
		{"version 0 with an empty payload", MakeLegacy(0, 0, 0, 0), false},
		{"negative version", MakeLegacy(-3, 0, 2, 2), false},
		{"truncated payload", MakeLegacy(1, 0, 10, 4), true},
		{"payload size beyond the input", MakeLegacy(1, 0, int64(1) << 40, 0), true},
		{"negative payload size", MakeLegacy(0, 0, -1, 0), true},
		{"version cut short", Bytes({'V', 'O', 'X', 'E', 'L', '_', 'L', 'A', 1, 0}), true},
		{"newer version carries nothing", MakeLegacy(3, 0, 0, 0), false, 12},
	};
	for (const FCase& Case : Cases)
	{
		FMemoryReader Reader(Case.Data, true);
		FVoxelWorldTrailer::Serialize(Reader, nullptr, Legacy);
		EXPECT_EQ(Reader.IsError(), Case.bError) << Case.Name;
		// The payload is stepped over, not loaded, so the bulk data stays empty.
		EXPECT_EQ(Legacy.GetBulkDataSize(), 0) << Case.Name;
		if (!Case.bError)
		{
			EXPECT_EQ(Reader.Tell(), Case.End == -1 ? Case.Data.Num() : Case.End) << Case.Name;
		}
	}
}
