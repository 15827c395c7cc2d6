// What height tiles and volume tile lists share: surface layers that keep their strongest types,
// metadata entries that must hold their channel's values, and a stored form that reads back to the
// same bytes and refuses every prefix.

#include "SculptVolumeTestUtilities.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

#include "SculptKindTestNames.h"

#include <gtest/gtest.h>

using SculptHeightTest::NewChannel;
using SculptHeightTest::NewSurfaceType;
using SculptHeightTest::Read;
using SculptHeightTest::Write;

namespace
{
	// Each kind's tile list, its samples and its surface and metadata parts.
	struct FHeightTiles
	{
		static constexpr const char* Name = "Height";
		using FTileList = FVoxelHeightSculptTileList;
		using FMetadataTile = FVoxelHeightSculptMetadataTile;
		// 16 by 16 samples, matching the 16 passed in BuildSurfaces; both arrays given to it need
		// this many entries.
		static constexpr int32 NumSamples = 256;

		static FTileList MakeFull(const FVoxelMetadataRef& Channel, const FVoxelSurfaceType Type)
		{
			return SculptHeightTest::MakeFullTile(Channel, Type);
		}
		static TRefCountPtr<const FVoxelSculptSurfaceTile> BuildSurfaces(const float* Alphas, const FVoxelSurfaceTypeBlend* Blends)
		{
			return FVoxelSculptHeightUtilities::BuildSurfaceTile(Alphas, Blends, FIntPoint::ZeroValue, 16);
		}
		static void SampleSurface(const FVoxelSculptSurfaceTile& Surfaces, const int32 Index, float& Alpha, FVoxelSurfaceTypeBlend& Blend)
		{
			FVoxelSculptHeightUtilities::SampleSurface(Surfaces, Index, Alpha, Blend);
		}
		// The kinds name this member differently, SurfaceTypes here and Surfaces for volumes, so
		// the typed tests go through this accessor. It returns a reference into the list, which
		// must outlive it.
		static const auto& GetSurfaces(const FTileList& TileList)
		{
			return TileList.SurfaceTypes;
		}
	};

	// Offers the same static names as FHeightTiles. The typed tests reach a kind only through
	// them, so a name added to one struct for a test is needed in the other too.
	struct FVolumeTiles
	{
		static constexpr const char* Name = "Volume";
		using FTileList = FVoxelSculptTileList;
		using FMetadataTile = FVoxelSculptMetadataTile;
		// 8 by 8 by 8 samples, the size passed in BuildSurfaces.
		static constexpr int32 NumSamples = 512;

		static FTileList MakeFull(const FVoxelMetadataRef& Channel, const FVoxelSurfaceType Type)
		{
			return SculptVolumeTest::MakeFullTileList(Channel, Type);
		}
		static TRefCountPtr<const FVoxelSculptSurfaces> BuildSurfaces(const float* Alphas, const FVoxelSurfaceTypeBlend* Blends)
		{
			return FVoxelSculptSurfaces::Build(Alphas, Blends, FIntVector::ZeroValue, FIntVector(8, 8, 8));
		}
		static void SampleSurface(const FVoxelSculptSurfaces& Surfaces, const int32 Index, float& Alpha, FVoxelSurfaceTypeBlend& Blend)
		{
			Surfaces.Sample(Index, Alpha, Blend);
		}
		static const auto& GetSurfaces(const FTileList& TileList)
		{
			return TileList.Surfaces;
		}
	};
}

// Has no state of its own; the typed tests need a class template to hang on, and the kind reaches
// them as TypeParam.
template <typename KindType>
class VoxelSculptTileListKindsTest : public testing::Test
{
};

using FSculptTileKinds = testing::Types<FHeightTiles, FVolumeTiles>;
// Runs each typed test once for each kind, so a check added below must hold for heights and
// volumes alike.
TYPED_TEST_SUITE(VoxelSculptTileListKindsTest, FSculptTileKinds, FSculptKindTestNames);

TYPED_TEST(VoxelSculptTileListKindsTest, SurfacesKeepTheirStrongestTypes)
{
	// 300 types, two layers per sample: the 44 weakest are dropped, positions stay within a byte.
	constexpr int32 Num = TypeParam::NumSamples;
	TArray<FVoxelSurfaceType> Types;
	for (int32 Index = 0; Index < 300; Index++)
	{
		Types.Add(NewSurfaceType());
		// A null type could not be told apart from a missing one later, so the test stops here.
		ASSERT_FALSE(Types.Last().IsNull());
	}
	float Alphas[Num];
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		Alphas[Index] = 1.f;
		// Strong: one of the first 256 types; weak: one of the 44 extra types.
		Blends[Index].AddLayer(Types[Index % 256], 60000);
		// The two weights add up to 65535, the full range of 16 bits. Weak types recur more often
		// but still rank lower in total: with 256 samples one appears at most 6 times, 6 * 5535 =
		// 33210 against 60000; with 512 at most 12 times, 66420 against 120000.
		Blends[Index].AddLayer(Types[256 + Index % 44], 5535);
	}
	const auto Surfaces = TypeParam::BuildSurfaces(Alphas, Blends.GetData());
	ASSERT_TRUE(Surfaces.IsValid());
	// Positions 0 to 255 are exactly what one byte can hold, so the palette is full and all 44
	// weak types had to go.
	ASSERT_EQ(Surfaces->Palette.Num(), 256);
	for (int32 Index = 0; Index < Num; Index++)
	{
		float Alpha = 0.f;
		FVoxelSurfaceTypeBlend Blend;
		TypeParam::SampleSurface(*Surfaces, Index, Alpha, Blend);
		EXPECT_EQ(Alpha, 1.f);
		ASSERT_EQ(Blend.Num(), 1) << Index;
		// Volume sample 300, for example, was given types 300 % 256 = 44 and 256 + 300 % 44 = 292.
		// Type 292 is dropped, so only type 44 comes back.
		EXPECT_EQ(Blend.GetLayers()[0].Type, Types[Index % 256]);
	}
}

TYPED_TEST(VoxelSculptTileListKindsTest, FullTilesReadBackToTheSameBytesAndRefuseEveryPrefix)
{
	using FTileList = typename TypeParam::FTileList;
	const FVoxelMetadataRef Channel = NewChannel<UVoxelFloatMetadata>();
	const FVoxelSurfaceType Rock = NewSurfaceType();
	FTileList TileList = TypeParam::MakeFull(Channel, Rock);
	const TArray64<uint8> Bytes = Write(TileList);

	FTileList ReadBack;
	ASSERT_TRUE(Read(Bytes, ReadBack));
	ASSERT_TRUE(TypeParam::GetSurfaces(ReadBack).IsValid());
	EXPECT_EQ(TypeParam::GetSurfaces(ReadBack)->Palette, TArray<FVoxelSurfaceType>{Rock});
	ASSERT_EQ(ReadBack.Metadata.Num(), 1);
	EXPECT_EQ(ReadBack.Metadata[0].Metadata, Channel);
	// Comparing the rewritten bytes covers the parts that are not checked one by one above.
	EXPECT_EQ(Write(ReadBack), Bytes);

	// Every prefix is refused and leaves an empty tile list.
	for (int64 Num = 0; Num < Bytes.Num(); Num++)
	{
		// A fresh list for each length, so nothing from an earlier attempt can affect the check
		// that it ends up empty.
		FTileList Prefix;
		// The prefix is copied into an array of exactly Num bytes, so the reader cannot reach the
		// rest. The loop starts at zero bytes and stops one short of the full form.
		EXPECT_FALSE(Read(TArray64<uint8>(Bytes.GetData(), Num), Prefix)) << Num;
		EXPECT_TRUE(Prefix.IsEmpty()) << Num;
	}
}

TYPED_TEST(VoxelSculptTileListKindsTest, MetadataEntriesMustHoldTheirChannelsValues)
{
	using FTileList = typename TypeParam::FTileList;
	using FMetadataTile = typename TypeParam::FMetadataTile;
	constexpr int32 Num = TypeParam::NumSamples;
	const FVoxelMetadataRef Channel = NewChannel<UVoxelFloatMetadata>();
	const FVoxelMetadataRef Color = NewChannel<UVoxelLinearColorMetadata>();
	// The list holds its tile as const, so the cast changes the values in place, in the same
	// object that the case's Tile pointer refers to.
	const auto SetValues = [](FTileList& TileList, const TSharedRef<FVoxelBuffer>& Values)
	{
		const_cast<FMetadataTile&>(*TileList.Metadata[0].Tile).Values = Values;
	};

	struct FCase
	{
		const char* Name;
		TFunction<void(FTileList&)> Edit;
	};
	// Each edit breaks one rule only. For heights the buffers hold 255 values or a single one
	// where 256 are needed; the third has the right count but the wrong type, and the last repeats
	// an otherwise good entry.
	const FCase Cases[] = {
		{"one value short", [&](FTileList& TileList) { SetValues(TileList, Channel.MakeDefaultBuffer(Num - 1)); }},
		{"a constant", [&](FTileList& TileList) { SetValues(TileList, Channel.MakeDefaultBuffer(1)); }},
		{"values of another type", [&](FTileList& TileList) { SetValues(TileList, Color.MakeDefaultBuffer(Num)); }},
		{"a channel twice", [&](FTileList& TileList) { TileList.Metadata.Add(TileList.Metadata[0]); }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FTileList TileList;
		// Made anew for each case, because SetValues edits the tile itself and would otherwise
		// spoil the cases that follow.
		const TRefCountPtr<FMetadataTile> Tile = new FMetadataTile();
		FMemory::Memset(Tile->Alpha, 255, Num);
		Tile->Values = Channel.MakeDefaultBuffer(Num);
		TileList.Metadata.Add({Channel, Tile});
		FTileList Good;
		// The unedited list must read back first; only then does the refusal below prove anything
		// about the edit.
		ASSERT_TRUE(Read(Write(TileList), Good));
		Case.Edit(TileList);
		FTileList Out;
		EXPECT_FALSE(Read(Write(TileList), Out));
		// A refused read may not leave a partly filled list behind.
		EXPECT_TRUE(Out.IsEmpty());
	}
}
