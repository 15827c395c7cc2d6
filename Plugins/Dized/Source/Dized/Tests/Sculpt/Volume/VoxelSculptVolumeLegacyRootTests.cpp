// Volume sculpt roots and tile lists written in the old layouts: every version's fields, the
// conversion into chunks, and what is refused.

#include <gtest/gtest.h>
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeLegacyRoot.h"
#include "Serialization/VoxelArchive.h"

namespace
{
	// Writes a legacy stream field by field, as the old code laid it out.
	struct FLegacyWriter
	{
		// Each method appends here and returns the same writer, so a chain of calls reads in
		// stream order. Nothing checks that order; the caller has to follow the layout of the
		// version it writes.
		FVoxelArchiveWriter Writer;

		FLegacyWriter& Int(int32 Value)
		{
			Writer << Value;
			return *this;
		}
		FLegacyWriter& Byte(uint8 Value)
		{
			Writer << Value;
			return *this;
		}
		FLegacyWriter& Key(const FIntVector& Value)
		{
			return Int(Value.X).Int(Value.Y).Int(Value.Z);
		}
		FLegacyWriter& Keys(const TArray<FIntVector>& Values)
		{
			Int(Values.Num());
			for (const FIntVector& Value : Values)
			{
				Key(Value);
			}
			return *this;
		}
		// The default of 512 is one near chunk's samples. A distance pair takes two calls, add
		// distances first and then remove distances.
		FLegacyWriter& Floats(const float Value, const int32 Num = 512)
		{
			for (int32 Index = 0; Index < Num; Index++)
			{
				float Copy = Value;
				Writer << Copy;
			}
			return *this;
		}
		// Version 3 and later streams end with the metadata assets: none here.
		FLegacyWriter& NoSurfacesNoMetadata(const bool bMapHeader)
		{
			// The version 3 streams here have this header before the surface keys; those of
			// version 4 and later go without.
			if (bMapHeader)
			{
				Int(2);
			}
			return Keys({}).Int(0);
		}
	};

	// Reads a root from Bytes; false on an archive error or bytes left over.
	bool ReadRoot(const TArray64<uint8>& Bytes, FVoxelSculptVolumeData& Root)
	{
		FVoxelArchiveReader Reader(Bytes);
		Root.Serialize(Reader);
		return Reader.IsAtCleanEnd();
	}

	// Derives the mid and far keys from NearKey, then descends from the root: near key (9, 0, 0)
	// gives mid (1, 0, 0) and far (0, 0, 0). The result points into Root, which must outlive it.
	const FVoxelSculptTileList& GetNearTileList(const FVoxelSculptVolumeData& Root, const FIntVector& NearKey)
	{
		using namespace FVoxelVolumeChunk;
		// Static because a reference to it is returned. A missing chunk thus gives a list without
		// distances, and the caller's assert fails instead of a null being dereferenced.
		static const FVoxelSculptTileList Empty;
		const FIntVector MidKey = GetParentKey(NearKey);
		const FVoxelBulkPtr* Far = Root.Chunks.Find(GetParentKey(MidKey));
		if (!Far)
		{
			return Empty;
		}
		const FVoxelBulkPtr* Mid = GetChildren(*Far->GetValue())->Find(GetChildIndex(MidKey));
		if (!Mid)
		{
			return Empty;
		}
		const FVoxelBulkPtr* Near = GetChildren(*Mid->GetValue())->Find(GetChildIndex(NearKey));
		return Near ? *GetTileList(*Near->GetValue()) : Empty;
	}
}

TEST(VoxelSculptVolumeLegacyRootTest, VersionZeroIsAnEmptySculpt)
{
	FLegacyWriter Stream;
	Stream.Int(0);
	FVoxelSculptVolumeData Root;
	// ReadRoot also demands that the input is used up, so a version 0 stream is its four version
	// bytes and nothing more.
	ASSERT_TRUE(ReadRoot(Stream.Writer.Bytes, Root));
	EXPECT_EQ(Root.Chunks.Num(), 0);
	EXPECT_EQ(Root.Bounds, FVoxelIntBox());
}

TEST(VoxelSculptVolumeLegacyRootTest, VersionOneReadsItsVersionAsTheMapHeader)
{
	// H = 1 (the version itself), two ignored keys, then one key with a sub-version 3 pair.
	FLegacyWriter Stream;
	Stream.Int(1).Key(FIntVector(9)).Key(FIntVector(-9)).Keys({FIntVector(0, 0, 0)}).Int(3).Floats(2.f).Floats(-1.f);
	FVoxelSculptVolumeData Root;
	ASSERT_TRUE(ReadRoot(Stream.Writer.Bytes, Root));
	const FVoxelVolumeSculptFloatDistances* Pair = GetNearTileList(Root, FIntVector(0, 0, 0)).GetFloatDistances();
	ASSERT_TRUE(Pair);
	EXPECT_EQ(Pair->AddDistances[0], 2.f);
	// Index 0 of the first array and 511 of the second are the two ends of the 1024 floats.
	EXPECT_EQ(Pair->RemoveDistances[511], -1.f);
	EXPECT_EQ(Root.Bounds, FVoxelIntBox(FIntVector(0), FIntVector(8)));
}

TEST(VoxelSculptVolumeLegacyRootTest, VersionFiveInt8DistancesAreScaledCodes)
{
	FLegacyWriter Stream;
	Stream.Int(5).Int(1).Int(1).Keys({FIntVector(2, 0, 0)});
	for (int32 Index = 0; Index < 512; Index++)
	{
		// A code stands for (code + 0.5) * 0.1087. The lowest, zero and highest codes give -127.5,
		// 0.5 and 127.5 steps, so the range is symmetric and code 0 is not distance 0.
		const int8 Code = Index == 0 ? 0 : (Index == 1 ? -128 : 127);
		Stream.Byte(uint8(Code));
	}
	Stream.NoSurfacesNoMetadata(false);

	FVoxelSculptVolumeData Root;
	ASSERT_TRUE(ReadRoot(Stream.Writer.Bytes, Root));
	const FVoxelSculptPackedValues* Packed = GetNearTileList(Root, FIntVector(2, 0, 0)).GetPacked();
	ASSERT_TRUE(Packed);
	EXPECT_EQ(Packed->NumBits, 24);
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Packed, 0), 0.5f * 0.1087f, 1e-5f);
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Packed, 1), -127.5f * 0.1087f, 1e-5f);
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Packed, 2), 127.5f * 0.1087f, 1e-5f);
}

TEST(VoxelSculptVolumeLegacyRootTest, DistanceFormsAndSubVersions)
{
	struct FCase
	{
		const char* Name;
		int32 Version;
		// Written to the stream for version 6 only. In the other cases it just tells the checks
		// below to expect a distance pair, not packed values.
		uint8 Form;
		// -1 where the stream has no sub-version.
		int32 SubVersion;
		float ExpectedRemove;
	};
	const FCase Cases[] = {
		{"sub-version 0 negates the remove distances", 3, 2, 0, 4.f},
		{"sub-version 3 keeps them", 3, 2, 3, -4.f},
		{"sub-version 2 with its validity flag", 3, 2, 2, -4.f},
		{"version 6 float form", 6, 1, -1, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FLegacyWriter Stream;
		Stream.Int(Case.Version);
		if (Case.Version == 6)
		{
			// The form byte directly follows the version. This form has a single array of
			// distances, which is read into packed values.
			Stream.Byte(Case.Form).Int(1).Keys({FIntVector(0, 0, 0)}).Floats(1.5f).NoSurfacesNoMetadata(false);
		}
		else
		{
			Stream.Int(2).Keys({FIntVector(0, 0, 0)}).Int(Case.SubVersion);
			// Sub-version 2 has one more int before the floats. It must not be 0, as the refused
			// streams below show.
			if (Case.SubVersion == 2)
			{
				Stream.Int(1);
			}
			Stream.Floats(1.f).Floats(-4.f).NoSurfacesNoMetadata(true);
		}

		FVoxelSculptVolumeData Root;
		ASSERT_TRUE(ReadRoot(Stream.Writer.Bytes, Root));
		const FVoxelSculptTileList& TileList = GetNearTileList(Root, FIntVector(0, 0, 0));
		if (Case.Form == 1)
		{
			ASSERT_TRUE(TileList.GetPacked());
			EXPECT_NEAR(FVoxelSculptPackedValues::Get(*TileList.GetPacked(), 7), 1.5f, 1e-5f);
			continue;
		}
		ASSERT_TRUE(TileList.GetFloatDistances());
		// The stream holds -4 in each pair case, and sub-version 0 turns it into 4.
		EXPECT_EQ(TileList.GetFloatDistances()->RemoveDistances[3], Case.ExpectedRemove);
	}
}

TEST(VoxelSculptVolumeLegacyRootTest, KeysBuildOnlyTheChunksAboveThem)
{
	FLegacyWriter Stream;
	// Version 4 has no sub-version: after the keys come the pairs, one per key in key order.
	Stream.Int(4).Int(1).Keys({FIntVector(0, 0, 0), FIntVector(3, -1, 0)}).Floats(1.f).Floats(-1.f).Floats(2.f).Floats(-2.f).NoSurfacesNoMetadata(false);
	FVoxelSculptVolumeData Root;
	ASSERT_TRUE(ReadRoot(Stream.Writer.Bytes, Root));
	ASSERT_EQ(Root.Chunks.Num(), 2);
	// Near key -1 rounds down to mid -1 and far -1, so the two keys need two far chunks although
	// they are only a few voxels apart.
	EXPECT_EQ(Root.Chunks.GetEntries()[0].Key, FIntVector(0, -1, 0));
	EXPECT_EQ(Root.Chunks.GetEntries()[1].Key, FIntVector(0, 0, 0));
	EXPECT_EQ(Root.Bounds, FVoxelIntBox(FIntVector(0, -8, 0), FIntVector(32, 8, 8)));

	// Keys far apart cost what they hold: one mid chunk each, not every mid chunk between them.
	FLegacyWriter Scattered;
	// Near key 63 is in mid chunk 7 and still in far chunk 0, so the two keys are in opposite
	// corners of one far chunk.
	Scattered.Int(4).Int(1).Keys({FIntVector(0, 0, 0), FIntVector(63, 63, 63)}).Floats(1.f).Floats(-1.f).Floats(2.f).Floats(-2.f).NoSurfacesNoMetadata(false);
	FVoxelSculptVolumeData Sparse;
	ASSERT_TRUE(ReadRoot(Scattered.Writer.Bytes, Sparse));
	ASSERT_EQ(Sparse.Chunks.Num(), 1);
	// Two of the 8 * 8 * 8 = 512 possible mid chunks.
	EXPECT_EQ(FVoxelVolumeChunk::GetChildren(*Sparse.Chunks.GetEntries()[0].Chunk.GetValue())->Num(), 2);
}

TEST(VoxelSculptVolumeLegacyRootTest, RepeatedKeysKeepTheLaterEntry)
{
	FLegacyWriter Stream;
	Stream.Int(4).Int(1).Keys({FIntVector(1, 1, 1), FIntVector(1, 1, 1)}).Floats(1.f).Floats(-1.f).Floats(5.f).Floats(-5.f).NoSurfacesNoMetadata(false);
	FVoxelSculptVolumeData Root;
	ASSERT_TRUE(ReadRoot(Stream.Writer.Bytes, Root));
	const FVoxelVolumeSculptFloatDistances* Pair = GetNearTileList(Root, FIntVector(1, 1, 1)).GetFloatDistances();
	ASSERT_TRUE(Pair);
	// Both pairs are in the stream and both are read; the second replaces the first. The current
	// root layout differs here and refuses a repeated key.
	EXPECT_EQ(Pair->AddDistances[0], 5.f);
}

TEST(VoxelSculptVolumeLegacyRootTest, RefusedStreamsLeaveAnEmptyRoot)
{
	struct FCase
	{
		const char* Name = "";
		FLegacyWriter Stream;
	};
	TArray<FCase> Cases;
	// The returned reference holds only until the next add, which may move the array. The streams
	// are therefore filled through Cases.Last() before another case is added.
	const auto AddCase = [&](const char* Name) -> FCase&
	{
		FCase& Case = Cases.AddDefaulted_GetRef();
		Case.Name = Name;
		return Case;
	};
	AddCase("a key whose voxels overflow");
	// A near key is multiplied by 8 to get voxels, and (1 << 28) * 8 = 2^31 is one past the int32
	// maximum.
	Cases.Last().Stream.Int(4).Int(1).Keys({FIntVector(1 << 28, 0, 0)}).Floats(1.f).Floats(-1.f).NoSurfacesNoMetadata(false);
	AddCase("a key count past the input");
	// A million keys are announced and 12 bytes follow.
	Cases.Last().Stream.Int(4).Int(1).Int(1000000).Key(FIntVector(0));
	AddCase("a negative key count");
	Cases.Last().Stream.Int(4).Int(1).Int(-1);
	AddCase("a false validity flag");
	// Sub-version 2 with its flag at 0; the rest of the stream is complete, so the flag alone is
	// the reason to refuse.
	Cases.Last().Stream.Int(3).Int(2).Keys({FIntVector(0)}).Int(2).Int(0).Floats(1.f).Floats(-1.f).NoSurfacesNoMetadata(true);
	AddCase("a weighted layer past the palette");
	// No distance keys, then one surface key whose data follows by hand.
	Cases.Last().Stream.Int(4).Int(1).Keys({}).Keys({FIntVector(0)});
	{
		FLegacyWriter& Stream = Cases.Last().Stream;
		for (int32 Index = 0; Index < 512; Index++)
		{
			Stream.Byte(255);
		}
		Stream.Int(1);
		for (int32 Index = 0; Index < 512; Index++)
		{
			// Sample 100 uses palette index 1 with weight 255 in the next block. The palette
			// written after them has one entry, so index 0 is the last that exists.
			Stream.Byte(Index == 100 ? 1 : 0);
		}
		for (int32 Index = 0; Index < 512; Index++)
		{
			Stream.Byte(Index == 100 ? 255 : 0);
		}
		Stream.Int(1).Writer.Bytes.AddZeroed(16);
		Stream.Int(0);
	}
	AddCase("truncated");
	// The add distances are there, the remove distances are not.
	Cases.Last().Stream.Int(4).Int(1).Keys({FIntVector(0)}).Floats(1.f);

	for (FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FVoxelSculptVolumeData Root;
		EXPECT_FALSE(ReadRoot(Case.Stream.Writer.Bytes, Root));
		// Also holds where a key and part of its data were read before the error, as in the
		// truncated case: nothing half read stays in the root.
		EXPECT_EQ(Root.Chunks.Num(), 0);
	}
}

// Reads a tile list on its own, without a root around it. Version 0 has a sub-version before the
// floats and version 1 does not, so the stored 3 becomes -3 in the first and stays 3 in the
// second.
TEST(VoxelSculptVolumeLegacyRootTest, TileListsOfVersionZeroAndOneReadTheLegacyDistances)
{
	for (const int32 Version : {0, 1})
	{
		SCOPED_TRACE(Version);
		FLegacyWriter Stream;
		Stream.Int(Version).Byte(1).Byte(2);
		if (Version == 0)
		{
			// Sub-version 0: the remove distances are negated.
			Stream.Int(0);
		}
		Stream.Floats(1.f).Floats(3.f).Int(0);

		FVoxelArchiveReader Reader(Stream.Writer.Bytes);
		FVoxelSculptTileList TileList;
		TileList.Serialize(Reader);
		// A clean end shows that the reader took the extra int in version 0 and did not look for
		// it in version 1.
		ASSERT_TRUE(Reader.IsAtCleanEnd());
		ASSERT_TRUE(TileList.GetFloatDistances());
		EXPECT_EQ(TileList.GetFloatDistances()->RemoveDistances[0], Version == 0 ? -3.f : 3.f);
	}
}
