// The stamp model: defaults, property fix-ups and the upgrades of old data.

#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(VoxelStampModel, Defaults)
{
	const FVoxelVolumeStamp Volume;
	EXPECT_EQ(Volume.Behavior, EVoxelStampBehavior::AffectAll);
	// The value is checked as a number as well, because 7 is 1 + 2 + 4, the sum of the three
	// separate effects listed further down.
	EXPECT_EQ(uint8(Volume.Behavior), 7);
	EXPECT_EQ(Volume.Priority, 0);
	EXPECT_EQ(Volume.Smoothness, 100.f);
	EXPECT_EQ(Volume.LODRange.Min, 0);
	EXPECT_EQ(Volume.LODRange.Max, 32);
	EXPECT_TRUE(Volume.bApplyOnVoid);
	EXPECT_EQ(Volume.BoundsExtension, 1.f);
	EXPECT_EQ(Volume.Layer, UVoxelVolumeLayer::GetDefaultLayer());
	EXPECT_EQ(Volume.BlendMode, EVoxelVolumeBlendMode::Additive);
	EXPECT_EQ(Volume.BoundsExtensionMultiplier, 1.f);
	EXPECT_EQ(Volume.MaximumBoundsExtension, 1000.f);
	// A new stamp has no seed; FixupProperties draws one later.
	EXPECT_TRUE(Volume.StampSeed.Seed.IsEmpty());
	// A tolerance of 0 asks for exactly the identity, not a transform close to it.
	EXPECT_TRUE(Volume.Transform.Equals(FTransform::Identity, 0));

	const FVoxelHeightStamp Height;
	EXPECT_EQ(Height.Layer, UVoxelHeightLayer::GetDefaultLayer());
	EXPECT_EQ(Height.BlendMode, EVoxelHeightBlendMode::Max);
	EXPECT_EQ(Height.HeightPaddingMultiplier, 0.1f);

	// The pairs fix the single bits: 3, 5 and 6 are only consistent with shape 1, surface type 2
	// and metadata 4. Renumbering one of them would break these sums.
	EXPECT_EQ(uint8(EVoxelStampBehavior::AffectShapeAndSurfaceType), 3);
	EXPECT_EQ(uint8(EVoxelStampBehavior::AffectShapeAndMetadata), 5);
	EXPECT_EQ(uint8(EVoxelStampBehavior::AffectSurfaceTypeAndMetadata), 6);
}

TEST(VoxelStampModel, FixupDrawsASeedOnlyWhenEmpty)
{
	FVoxelVolumeStamp Stamp;
	Stamp.FixupProperties();
	// The length is asserted first, since the loop below would pass on an empty seed without
	// checking anything.
	ASSERT_EQ(Stamp.StampSeed.Seed.Len(), 8);
	for (const TCHAR Char : Stamp.StampSeed.Seed)
	{
		EXPECT_TRUE(Char >= TEXT('A') && Char <= TEXT('Z')) << TCHAR_TO_UTF8(*Stamp.StampSeed.Seed);
	}

	const FString Drawn = Stamp.StampSeed.Seed;
	// Fix-up has to be repeatable: a second run must keep the seed that the first one drew.
	Stamp.FixupProperties();
	EXPECT_EQ(Stamp.StampSeed.Seed, Drawn);

	FVoxelHeightStamp Kept;
	// Four lower-case letters do not look like a drawn seed, which shows that a seed is kept for
	// not being empty, whatever its format.
	Kept.StampSeed.Seed = TEXT("mine");
	Kept.FixupProperties();
	EXPECT_EQ(Kept.StampSeed.Seed, TEXT("mine"));
}

TEST(VoxelStampModel, FixupGivesMetadataValuesTheirChannelsType)
{
	UVoxelFloatMetadata* Channel = NewObject<UVoxelFloatMetadata>();
	FVoxelVolumeStamp Stamp;
	// An int32 value is given to a float channel on purpose. Fix-up must convert it, so 7 becomes
	// 7.f and is not reset to the channel's default.
	Stamp.MetadataOverrides.Overrides.Add({Channel, FVoxelPinValue::Make(7)});
	Stamp.MetadataOverrides.Overrides.Add({nullptr, FVoxelPinValue::Make(3)});
	Stamp.FixupProperties();

	ASSERT_TRUE(Stamp.MetadataOverrides.Overrides[0].Value.Is<float>());
	EXPECT_EQ(Stamp.MetadataOverrides.Overrides[0].Value.Get<float>(), 7.f);
	EXPECT_TRUE(Stamp.MetadataOverrides.Overrides[1].Value.Is<int32>()) << "without a channel the value is left alone";
	Channel->MarkAsGarbage();
}

// One body serves both stamp kinds, as they have the same layer members. VoxelLayers is moved over
// only while Layer is still the default and AdditionalLayers is empty; otherwise the newer members
// win and the former list stays as it was.
template <typename StampType, typename LayerType>
void TestLayerMigration()
{
	LayerType* A = NewObject<LayerType>();
	LayerType* B = NewObject<LayerType>();
	LayerType* C = NewObject<LayerType>();

	StampType Migrated;
	// The first entry becomes Layer and the rest become AdditionalLayers in the same order: {A, B,
	// C} gives A and {B, C}. The former list is emptied, so there is nothing left to move the next
	// time.
	Migrated.VoxelLayers = {A, B, C};
	Migrated.FixupProperties();
	EXPECT_EQ(Migrated.Layer, A);
	ASSERT_EQ(Migrated.AdditionalLayers.Num(), 2);
	EXPECT_EQ(Migrated.AdditionalLayers[0], B);
	EXPECT_EQ(Migrated.AdditionalLayers[1], C);
	EXPECT_TRUE(Migrated.VoxelLayers.IsEmpty());

	StampType OwnLayer;
	// Layer is no longer the default, so it must not be overwritten with A, and both former
	// entries stay.
	OwnLayer.Layer = C;
	OwnLayer.VoxelLayers = {A, B};
	OwnLayer.FixupProperties();
	EXPECT_EQ(OwnLayer.Layer, C);
	EXPECT_EQ(OwnLayer.VoxelLayers.Num(), 2);

	StampType WithAdditional;
	// Layer is still the default here, but the additional layer alone is enough to stop the
	// migration.
	WithAdditional.AdditionalLayers = {C};
	WithAdditional.VoxelLayers = {A};
	WithAdditional.FixupProperties();
	EXPECT_EQ(WithAdditional.Layer, LayerType::GetDefaultLayer());
	EXPECT_EQ(WithAdditional.VoxelLayers.Num(), 1);

	StampType NullFirst;
	// A null first entry keeps its place: Layer becomes null, and neither B nor the default layer
	// takes over.
	NullFirst.VoxelLayers = {nullptr, B};
	NullFirst.FixupProperties();
	EXPECT_EQ(NullFirst.Layer, nullptr);
	ASSERT_EQ(NullFirst.AdditionalLayers.Num(), 1);
	EXPECT_EQ(NullFirst.AdditionalLayers[0], B);

	for (UObject* Object : {static_cast<UObject*>(A), static_cast<UObject*>(B), static_cast<UObject*>(C)})
	{
		Object->MarkAsGarbage();
	}
}

TEST(VoxelStampModel, FormerLayerListMigrates)
{
	TestLayerMigration<FVoxelVolumeStamp, UVoxelVolumeLayer>();
	TestLayerMigration<FVoxelHeightStamp, UVoxelHeightLayer>();
}

namespace
{
	// Saves the stamp and reads it back while claiming the given version. The bytes are written in
	// the present layout in either case; only the version seen by the loading code differs, so
	// this exercises the upgrade step and not an old layout.
	template <typename StampType>
	StampType LoadAtVersion(StampType& Saved, const int32 Version)
	{
		TArray<uint8> Bytes;
		{
			FMemoryWriter Memory(Bytes);
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			StampType::StaticStruct()->SerializeItem(Writer, &Saved, nullptr);
		}
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		// The version has to be in place before SerializeItem runs, as the upgrade depends on it.
		// It is set on the inner archive and on the proxy, so both give the same answer.
		Memory.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Reader.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		StampType Loaded;
		StampType::StaticStruct()->SerializeItem(Reader, &Loaded, nullptr);
		return Loaded;
	}
}

TEST(VoxelStampModel, OldBoundsExtensionUpgradesBeforeVersion7)
{
	FVoxelVolumeStamp Volume;
	Volume.BoundsExtension = 3.f;
	Volume.BoundsExtensionMultiplier = 2.f;
	Volume.MaximumBoundsExtension = 500.f;

	// Version 6 is the last one that is upgraded. The multiplier takes over the old
	// BoundsExtension of 3 in place of the saved 2, and the maximum goes from 500 to 1e9.
	const FVoxelVolumeStamp Old = LoadAtVersion(Volume, 6);
	EXPECT_EQ(Old.BoundsExtensionMultiplier, 3.f);
	EXPECT_EQ(Old.MaximumBoundsExtension, 1e9f);
	// At version 7 the same bytes load unchanged, although BoundsExtension still holds 3.
	const FVoxelVolumeStamp Current = LoadAtVersion(Volume, 7);
	EXPECT_EQ(Current.BoundsExtensionMultiplier, 2.f);
	EXPECT_EQ(Current.MaximumBoundsExtension, 500.f);

	FVoxelHeightStamp Height;
	Height.BoundsExtension = 3.f;
	Height.HeightPaddingMultiplier = 0.5f;
	// On height stamps the old BoundsExtension goes to HeightPaddingMultiplier instead, so 3
	// replaces the saved 0.5.
	EXPECT_EQ(LoadAtVersion(Height, 6).HeightPaddingMultiplier, 3.f);
	EXPECT_EQ(LoadAtVersion(Height, 7).HeightPaddingMultiplier, 0.5f);
}
