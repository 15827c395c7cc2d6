// A height sculpt tile read from outside bytes, as chunk records hold it (object references as
// strings, surface types and metadata channels by GUID). A refused tile is empty; a loaded one has
// codes that decode in bounds, palette positions inside its palette and 256 values per channel.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Metadata/VoxelMetadata.h"
#include "Sculpt/Height/VoxelHeightSculptTileList.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Buffers/VoxelBuffer.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

namespace
{
	// Both are filled by the init step, which has to run before the seeds: the full seed tile
	// paints its surface with one and adds a channel for the other.
	FVoxelSurfaceType GRock;
	FVoxelMetadataRef GWetness;

	// Writes through the same string proxy over a voxel archive that the target reads with, so a
	// seed has the layout the target expects. There is no selector byte in front: the target gives
	// its whole input to the reader.
	TArray<uint8> Save(FVoxelHeightSculptTileList& Tile)
	{
		FVoxelArchiveWriter Writer;
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Tile.Serialize(Archive);
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	UPackage* Package = CreatePackage(TEXT("/Game/Fuzz/Sculpt"));
	Package->AddToRoot();
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("Rock"), RF_Public | RF_Standalone);
	// The GUIDs are fixed because tiles name these assets by GUID: a seed kept from one run still
	// names the same assets in the next.
	Rock->Guid = FGuid(1, 2, 3, 4);
	// Rooted because the garbage collector does not see plain globals.
	Rock->AddToRoot();
	GRock = FVoxelSurfaceType(Rock);
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>(Package, TEXT("Wetness"), RF_Public | RF_Standalone);
	Wetness->Guid = FGuid(5, 6, 7, 8);
	Wetness->AddToRoot();
	GWetness = FVoxelMetadataRef(Wetness);
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Data, int64(Size)));
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);
	FVoxelHeightSculptTileList Tile;
	Tile.Serialize(Archive);
	if (Archive.IsError() || Reader.IsError())
	{
		Kavri::Fuzz::Require(Tile.IsEmpty(), "a refused tile is empty");
		return;
	}
	if (Tile.Heights)
	{
		// Checked before the loop, since decoding relies on the bit count. The decoded heights are
		// dropped: the loop is there to touch all 256 codes.
		Kavri::Fuzz::Require(Tile.Heights->BitsPerValue >= 1 && Tile.Heights->BitsPerValue <= 25, "bit counts stay within 1 ... 25");
		for (int32 Index = 0; Index < 256; Index++)
		{
			(void)FVoxelSculptHeightUtilities::DecodeHeight(*Tile.Heights, Index);
		}
	}
	if (Tile.SurfaceTypes)
	{
		// Each layer must be paid for by 512 input bytes, so 1023 bytes allow one layer and 1024
		// allow two. The product is taken in 64 bits so that it cannot wrap.
		Kavri::Fuzz::Require(int64(Tile.SurfaceTypes->Layers.Num()) * 512 <= int64(Size), "no more layers than the input holds");
		for (int32 Index = 0; Index < 256; Index++)
		{
			float Coverage = 0.f;
			FVoxelSurfaceTypeBlend Blend;
			FVoxelSculptHeightUtilities::SampleSurface(*Tile.SurfaceTypes, Index, Coverage, Blend);
		}
	}
	Kavri::Fuzz::Require(int64(Tile.Metadata.Num()) * 256 <= int64(Size), "no more channels than the input holds");
	for (const FVoxelHeightSculptMetadataEntry& Entry : Tile.Metadata)
	{
		Kavri::Fuzz::Require(Entry.Tile && Entry.Tile->Values && Entry.Tile->Values->Num() == 256, "256 values per channel");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	float Heights[256];
	float Ones[256];
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(256);
	for (int32 Index = 0; Index < 256; Index++)
	{
		// Mixes NaN with finite heights: samples 0, 7, 14 and so on are NaN, while sample 8 is 2
		// and sample 255 is 63.75.
		Heights[Index] = Index % 7 == 0 ? NAN : float(Index) * 0.25f;
		Ones[Index] = 1.f;
		Blends[Index] = FVoxelSurfaceTypeBlend::FromType(GRock);
	}
	FVoxelHeightSculptTileList Empty;
	Seeds.Add(Save(Empty));

	FVoxelHeightSculptTileList Tile;
	Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, true, 0.5f);
	Seeds.Add(Save(Tile));
	// The tile saved above with heights alone is extended, so the seeds cover the optional parts
	// both absent and present.
	Tile.SurfaceTypes = FVoxelSculptHeightUtilities::BuildSurfaceTile(Ones, Blends.GetData(), FIntPoint::ZeroValue, 16);
	Tile.Metadata.Add({GWetness, FVoxelSculptHeightUtilities::BuildMetadataTile(Ones, *GWetness.MakeDefaultBuffer(256), FIntPoint::ZeroValue, 16)});
	Seeds.Add(Save(Tile));

	// No tile is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		// Copies the seed added last, the full tile, so this block must stay after it.
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
