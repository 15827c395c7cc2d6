// Packing of heights, summaries of child tiles and the stored form of tiles and chunks.

#include "Sculpt/SculptHeightTestUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

using namespace SculptHeightTest;
using FVoxelSculptHeightUtilities::BuildPackedHeights;
using FVoxelSculptHeightUtilities::DecodeHeight;

// The code with all bits set is kept for void samples, so a width of B bits leaves heights the
// codes 0 to 2^B - 2, and the step is the range divided by 2^B - 2. For range 3 at precision 1,
// two bits give a step of 3 / 2 = 1.5, and heights 0, 1, 2, 3 round to codes 0, 1, 1, 2. Equal
// values need only code 0, so one bit is enough.
TEST(VoxelSculptTileListTest, PackingFollowsTheRangeAndPrecision)
{
	struct FCase
	{
		const char* Name;
		TArray<float> Pattern;
		float Precision;
		int32 ExpectedBits;
		float ExpectedStep;
		TArray<uint32> ExpectedCodes;
	};
	const FCase Cases[] = {
		{"equal values", {5.f}, 1.f, 1, 1.f, {0}},
		{"range 3", {0.f, 1.f, 2.f, 3.f}, 1.f, 2, 1.5f, {0, 1, 1, 2}},
		{"range equal to the precision", {0.f, 1.f}, 1.f, 2, 0.5f, {0, 2}},
		// In 32-bit floats the top code lands a few codes below Mask - 1.
		{"precision 0", {0.f, 1.f}, 0.f, 25, 1.f / float((1 << 25) - 2), {0}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		float Values[256];
		for (int32 Index = 0; Index < 256; Index++)
		{
			Values[Index] = Case.Pattern[Index % Case.Pattern.Num()];
		}
		// One void sample in each case checks that NaN neither widens the range nor takes a
		// height's code.
		Values[255] = NAN;
		const TRefCountPtr<const FVoxelSculptPackedHeights> Packed = BuildPackedHeights(Values, FIntPoint::ZeroValue, 16, true, Case.Precision);
		ASSERT_TRUE(Packed.IsValid());
		EXPECT_TRUE(Packed->bRelative);
		EXPECT_EQ(Packed->BitsPerValue, Case.ExpectedBits);
		EXPECT_FLOAT_EQ(Packed->Step, Case.ExpectedStep);
		EXPECT_EQ(Packed->Mask, (1u << Case.ExpectedBits) - 1);
		for (int32 Index = 0; Index < Case.ExpectedCodes.Num(); Index++)
		{
			EXPECT_EQ(Packed->GetCode(Index), Case.ExpectedCodes[Index]) << Index;
			// Every other sample repeats the pattern, whatever bits its code straddles.
			EXPECT_EQ(Packed->GetCode(Index + Case.Pattern.Num() * 10), Case.ExpectedCodes[Index]);
		}
		EXPECT_EQ(Packed->GetCode(255), Packed->Mask);
		EXPECT_TRUE(FMath::IsNaN(DecodeHeight(*Packed, 255)));
		for (int32 Index = 0; Index < Case.Pattern.Num(); Index++)
		{
			// Rounding to a code loses some height, so one step of error is allowed. In the range
			// 3 case, height 1 gets code 1, which decodes to 1.5.
			EXPECT_NEAR(DecodeHeight(*Packed, Index), Case.Pattern[Index], Packed->Step);
		}
	}
}

// Packs codes by hand, one bit at a time, then reads them back through both DecodeCodes and
// GetCode. The packing here shares nothing with BuildPackedHeights, so a mistake made by both the
// packer and the readers would still show.
TEST(VoxelSculptTileListTest, WholeTilesDecodeToTheCodesOfEachSample)
{
	// Every bit count, with codes that set the top and bottom bits of their fields and cross
	// word boundaries.
	for (int32 Bits = FVoxelSculptPackedHeights::MinBitsPerValue; Bits <= FVoxelSculptPackedHeights::MaxBitsPerValue; Bits++)
	{
		SCOPED_TRACE(Bits);
		FVoxelSculptPackedHeights Packed;
		Packed.BitsPerValue = Bits;
		Packed.Mask = (1u << Bits) - 1;
		Packed.Codes.SetNumZeroed(FVoxelSculptPackedHeights::GetNumWords(Bits) + 1);
		uint32 Expected[256];
		for (uint32 Index = 0; Index < 256; Index++)
		{
			// The product wraps modulo 2^32 and scatters the bits. Every third index is inverted
			// within the mask as well, so index 0, whose product is 0, becomes the all-ones code.
			Expected[Index] = (Index * 2654435761u ^ (Index % 3 == 0 ? Packed.Mask : 0u)) & Packed.Mask;
			for (int32 Bit = 0; Bit < Bits; Bit++)
			{
				// Codes lie end to end, lowest bit first. At 25 bits, code 1 covers bits 25 to 49:
				// its low 7 bits end word 0 and its other 18 start word 1.
				const uint32 Position = Index * uint32(Bits) + uint32(Bit);
				Packed.Codes[Position / 32] |= ((Expected[Index] >> Bit) & 1u) << (Position % 32);
			}
		}
		uint32 Codes[256];
		FVoxelSculptHeightUtilities::DecodeCodes(Packed, Codes);
		for (int32 Index = 0; Index < 256; Index++)
		{
			ASSERT_EQ(Codes[Index], Expected[Index]) << "sample " << Index;
			ASSERT_EQ(Codes[Index], Packed.GetCode(Index)) << "sample " << Index;
		}
	}
}

TEST(VoxelSculptTileListTest, AllVoidHasNoHeightsAndWindowsReadTheirGrid)
{
	float Void[256];
	for (float& Value : Void)
	{
		Value = NAN;
	}
	// With no valid sample there is no range to pack, so the result is null and not a tile full of
	// void codes.
	EXPECT_FALSE(BuildPackedHeights(Void, FIntPoint::ZeroValue, 16, false, 1.f).IsValid());

	// The window at (16, 0) of a 32-wide grid holds x + 100 y.
	TArray<float> Grid;
	Grid.SetNum(32 * 16);
	for (int32 Y = 0; Y < 16; Y++)
	{
		for (int32 X = 0; X < 32; X++)
		{
			// The left half is void, so a window read from the wrong column would give NaN in
			// place of the expected numbers.
			Grid[X + Y * 32] = X < 16 ? NAN : float(X - 16 + 100 * Y);
		}
	}
	// The arguments after the data are the window's first cell and the grid's row width. Sample
	// 200 is x 8, y 12 of the window, which is grid cell (24, 12), and holds 8 + 1200 = 1208.
	const TRefCountPtr<const FVoxelSculptPackedHeights> Packed = BuildPackedHeights(Grid.GetData(), FIntPoint(16, 0), 32, false, 0.f);
	ASSERT_TRUE(Packed.IsValid());
	for (const int32 Index : {0, 15, 16, 200, 254, 255})
	{
		EXPECT_NEAR(DecodeHeight(*Packed, Index), float(Index % 16 + 100 * (Index / 16)), 1e-3f) << Index;
	}
}

// Each child becomes one sample of the parent, at the index given by its key. Its height is the
// mean of the child's heights times 1/16, here 32 / 16 = 2, while alpha and metadata values are
// plain means.
TEST(VoxelSculptTileListTest, ParentTilesSummariseTheirChildren)
{
	const FVoxelMetadataRef Channel = NewChannel<UVoxelFloatMetadata>();

	// A near tile of 32.0 gives the mid sample 2.0; alpha 255 on half the samples, value 1 there.
	FVoxelHeightSculptTileList Child = MakeNear(32.f)->Tile;
	{
		float Alphas[256];
		for (int32 Index = 0; Index < 256; Index++)
		{
			Alphas[Index] = Index < 128 ? 1.f : 0.f;
		}
		const TSharedRef<FVoxelBuffer> Values = Channel.MakeDefaultBuffer(256);
		for (int32 Index = 0; Index < 256; Index++)
		{
			Values->SetGeneric(Index, FVoxelRuntimePinValue::Make(Index < 128 ? 1.f : 0.f));
		}
		Child.Metadata.Add({Channel, FVoxelSculptHeightUtilities::BuildMetadataTile(Alphas, *Values, FIntPoint::ZeroValue, 16)});
	}
	FVoxelHeightSculptTileList AllVoid;

	// Key 38 has a child without heights and key 0 has no child at all. Both must come out void.
	const FVoxelHeightSculptTileList Parent = FVoxelSculptHeightUtilities::BuildParentTile({{37, Child}, {38, AllVoid}}, 1.f);
	ASSERT_TRUE(Parent.Heights.IsValid());
	EXPECT_FLOAT_EQ(DecodeHeight(*Parent.Heights, 37), 2.f);
	EXPECT_TRUE(FMath::IsNaN(DecodeHeight(*Parent.Heights, 38)));
	EXPECT_TRUE(FMath::IsNaN(DecodeHeight(*Parent.Heights, 0)));

	const FVoxelHeightSculptMetadataTile* Metadata = Parent.FindMetadata(Channel);
	ASSERT_NE(Metadata, nullptr);
	// Half the samples have alpha 255, so the mean is 127.5, which is stored as 127.
	EXPECT_EQ(Metadata->Alpha[37], 127);
	EXPECT_EQ(Metadata->Alpha[38], 0);
	// The mean counts all 256 values alike: 128 ones and 128 zeros give 0.5. Weighting by alpha
	// would give 1.
	EXPECT_FLOAT_EQ(Metadata->Values->GetGeneric(37).Get<float>(), 0.5f);

	// Children without heights give no parent heights.
	EXPECT_FALSE(FVoxelSculptHeightUtilities::BuildParentTile({{0, AllVoid}}, 1.f).Heights.IsValid());
}

// Works out the parent from decoded child heights in the plainest way, packs it, and requires
// BuildParentTile to give the same bits. The children differ in code width, so a faster path for
// any one width has to agree as well.
TEST(VoxelSculptTileListTest, ParentHeightsAreTheMeansOfTheStoredChildHeights)
{
	// Children packed at several precisions (code widths), with void samples and one all void.
	TArray<TPair<uint8, FVoxelHeightSculptTileList>> Children;
	for (int32 Child = 0; Child < 6; Child++)
	{
		float Values[256];
		for (int32 Index = 0; Index < 256; Index++)
		{
			// Child 4 is wholly void. In the others roughly one sample in 19 is void, at places
			// that shift with the child.
			Values[Index] = Child == 4 || (Index * 7 + Child) % 19 == 0 ? NAN : 300.f * FMath::Sin(float(Index) * 0.11f + float(Child)) + float(Child * Index % 23);
		}
		const float Precisions[] = {0.f, 0.001f, 0.1f, 2.f, 1.f, 50.f};
		FVoxelHeightSculptTileList Tile;
		Tile.Heights = BuildPackedHeights(Values, FIntPoint::ZeroValue, 16, false, Precisions[Child]);
		// The keys are 0, 41, 82, 123, 164 and 205, all within uint8 and spread over the parent's
		// samples.
		Children.Add({uint8(Child * 41), Tile});
	}
	// The summary as the stored values give it: each child's valid samples summed in order.
	float Expected[256];
	for (float& Value : Expected)
	{
		Value = NAN;
	}
	for (const TPair<uint8, FVoxelHeightSculptTileList>& Child : Children)
	{
		// The void child has no packed heights, so its entry, 164, keeps the NaN set above.
		if (!Child.Value.Heights)
		{
			continue;
		}
		float Sum = 0.f;
		int32 Count = 0;
		for (int32 Index = 0; Index < 256; Index++)
		{
			// Uses the decoded height and not the original one, because packing has already
			// rounded it and the parent is built from what is stored.
			const float Value = DecodeHeight(*Child.Value.Heights, Index);
			if (!FMath::IsNaN(Value))
			{
				// The sum is kept in 32-bit floats and in sample order. Float addition depends on
				// order, and the comparisons below allow no tolerance, so a different order or a
				// wider type could change the last bits.
				Sum += Value;
				Count++;
			}
		}
		Expected[Child.Key] = Count > 0 ? Sum / float(Count) * 0.0625f : NAN;
	}
	for (const float Precision : {0.f, 0.01f, 1.f})
	{
		const FVoxelHeightSculptTileList Parent = FVoxelSculptHeightUtilities::BuildParentTile(Children, Precision);
		const TRefCountPtr<const FVoxelSculptPackedHeights> Packed = BuildPackedHeights(Expected, FIntPoint::ZeroValue, 16, false, Precision);
		ASSERT_TRUE(Parent.Heights.IsValid() && Packed.IsValid());
		EXPECT_EQ(Parent.Heights->BitsPerValue, Packed->BitsPerValue) << Precision;
		// Offset and step are compared exactly. If either were slightly off, the codes could still
		// match while each decoded height moved.
		EXPECT_EQ(Parent.Heights->Offset, Packed->Offset) << Precision;
		EXPECT_EQ(Parent.Heights->Step, Packed->Step) << Precision;
		EXPECT_EQ(Parent.Heights->Codes, Packed->Codes) << Precision;
	}
}


namespace
{
	// The tests name their local tile Read, which hides the function of that name. This wrapper
	// stays callable beside it.
	bool Reads(const TArray64<uint8>& Bytes, FVoxelHeightSculptTileList& Out)
	{
		return Read(Bytes, Out);
	}

	// Offsets in a written full tile: version, flags, height flags, bits.
	constexpr int32 BitsOffset = 4 + 1 + 1;
}

TEST(VoxelSculptTileListTest, TilesRoundTripAndRefuseWhatIsNeverWritten)
{
	const FVoxelMetadataRef Channel = NewChannel<UVoxelFloatMetadata>();
	const FVoxelSurfaceType Rock = NewSurfaceType();
	FVoxelHeightSculptTileList Tile = MakeFullTile(Channel, Rock);
	const TArray64<uint8> Bytes = Write(Tile);

	// The surfaces, metadata and every prefix: VoxelSculptTileListKindsTests.cpp.
	FVoxelHeightSculptTileList Read;
	ASSERT_TRUE(Reads(Bytes, Read));
	ASSERT_TRUE(Read.Heights.IsValid());
	// The case offsets below count on one bit per value, as they size the code words with
	// GetNumWords(1).
	EXPECT_EQ(Read.Heights->BitsPerValue, 1);
	EXPECT_EQ(DecodeHeight(*Read.Heights, 9), 3.f);

	struct FCase
	{
		const char* Name;
		TFunction<void(TArray64<uint8>&)> Damage;
		bool bRefused;
	};
	// Steps over the bit count, 8 more bytes and the code words to reach the surface coverage. Any
	// change to the written layout has to be followed here, or the cases would damage other fields
	// than they name.
	const int32 CoverageOffset = BitsOffset + 4 + 8 + 4 * (FVoxelSculptPackedHeights::GetNumWords(1));
	// Skips the 256 coverage bytes and the int32 layer count. The first layer begins with its 256
	// index bytes, so LayersOffset + 7 is the palette position of sample 7. The palette holds one
	// surface, so position 1 is already past its end.
	const int32 LayersOffset = CoverageOffset + 256 + 4;
	// The case with bit count 1 changes nothing and is the control that shows the bytes are
	// accepted when left alone.
	const FCase Cases[] = {
		{"bit count 0", [](TArray64<uint8>& B) { B[BitsOffset] = 0; }, true},
		{"bit count 26", [](TArray64<uint8>& B) { B[BitsOffset] = 26; }, true},
		{"bit count 1", [](TArray64<uint8>& B) {}, false},
		{"unknown flag bit", [](TArray64<uint8>& B) { B[4] |= 4; }, true},
		{"unknown version", [](TArray64<uint8>& B) { B[0] = 4; }, true},
		{"weighted layer position past the palette", [=](TArray64<uint8>& B) { B[LayersOffset + 7] = 1; }, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		TArray64<uint8> Damaged = Bytes;
		Case.Damage(Damaged);
		FVoxelHeightSculptTileList Out;
		EXPECT_EQ(Reads(Damaged, Out), !Case.bRefused);
		// A refused read leaves the output empty, so no half-read tile reaches the caller.
		EXPECT_EQ(Out.IsEmpty(), Case.bRefused);
	}
}


TEST(VoxelSculptTileListTest, OlderTilesSkipTheirExtraFields)
{
	// A version 2 tile with a surface tile and two metadata tiles: three ignored int32 fields.
	const FVoxelMetadataRef A = NewChannel<UVoxelFloatMetadata>();
	const FVoxelMetadataRef B = NewChannel<UVoxelFloatMetadata>();
	FVoxelSurfaceType Rock = NewSurfaceType();
	FVoxelHeightSculptTileList Tile = MakeFullTile(A, Rock);
	// The second channel shares the first one's tile, which is enough to make the reader skip the
	// extra field of more than one entry.
	Tile.Metadata.Add({B, Tile.Metadata[0].Tile});

	FVoxelArchiveWriter Bytes;
	// The proxy writes object references as path strings, which a plain byte writer could not do
	// for the surface type and the metadata channels.
	FObjectAndNameAsStringProxyArchive Writer(Bytes, false);
	int32 Version = 2;
	uint8 Flags = 2;
	// One of these follows the flags and one follows each metadata reference. The value is not
	// zero, so a reader that failed to skip it would go out of step with the fields after it.
	int32 Ignored = 77;
	Writer << Version << Flags << Ignored;
	// Serialize takes a non-const pointer for both directions. While writing, it only reads the
	// tile, so casting const away changes nothing in it.
	FVoxelSculptSurfaceTile& Surface = const_cast<FVoxelSculptSurfaceTile&>(*Tile.SurfaceTypes);
	Writer.Serialize(Surface.Coverage, 256);
	int32 NumLayers = 1;
	Writer << NumLayers;
	Writer.Serialize(Surface.Layers[0].Index, 256);
	Writer.Serialize(Surface.Layers[0].Weight, 256);
	int32 NumPalette = 1;
	Writer << NumPalette << Rock;
	int32 NumMetadata = 2;
	Writer << NumMetadata;
	for (FVoxelHeightSculptMetadataEntry& Entry : Tile.Metadata)
	{
		FVoxelHeightSculptMetadataTile& Part = const_cast<FVoxelHeightSculptMetadataTile&>(*Entry.Tile);
		Writer << Entry.Metadata << Ignored;
		Writer.Serialize(Part.Alpha, 256);
		Writer << Part.Values;
	}

	FVoxelHeightSculptTileList Read;
	ASSERT_TRUE(Reads(Bytes.Bytes, Read));
	// The flags written above announce no heights, so the reader must go straight to the surface
	// and still find both metadata entries.
	EXPECT_FALSE(Read.Heights.IsValid());
	ASSERT_TRUE(Read.SurfaceTypes.IsValid());
	EXPECT_EQ(Read.Metadata.Num(), 2);
}
