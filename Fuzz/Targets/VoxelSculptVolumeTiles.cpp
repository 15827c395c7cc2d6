// A volume sculpt tile list read from outside bytes, as chunk records hold it (object references
// as strings, surface types and metadata channels by GUID). A refused tile list is empty; a
// loaded one has codes that decode in bounds, palette positions inside its palette and 512
// values per channel.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Metadata/VoxelMetadata.h"
#include "Sculpt/Volume/VoxelVolumeSculptTileList.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Buffers/VoxelBuffer.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

namespace
{
	// Both stay unset until the init block fills them; the seeds below need them to be valid.
	FVoxelSurfaceType GRock;
	FVoxelMetadataRef GWetness;

	// Uses the same proxy archive as the target, so object references and names take the same
	// string form both ways. Passing false means a path that is not found in memory is not loaded
	// from disk.
	TArray<uint8> Save(FVoxelSculptTileList& TileList)
	{
		FVoxelArchiveWriter Writer;
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		TileList.Serialize(Archive);
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	UPackage* Package = CreatePackage(TEXT("/Game/Fuzz/VolumeSculpt"));
	// Rooting keeps the package and both assets from being garbage collected while the globals
	// still refer to them.
	Package->AddToRoot();
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("Rock"), RF_Public | RF_Standalone);
	// Fixed GUIDs let a stored input find the same surface or channel in every run.
	Rock->Guid = FGuid(1, 2, 3, 4);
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
	FVoxelSculptTileList TileList;
	TileList.Serialize(Archive);
	// Both layers are asked, since an error may be raised on the proxy or on the reader beneath
	// it.
	if (Archive.IsError() || Reader.IsError())
	{
		Kavri::Fuzz::Require(TileList.IsEmpty(), "a refused tile list is empty");
		return;
	}
	if (const FVoxelSculptPackedValues* Packed = TileList.GetPacked())
	{
		Kavri::Fuzz::Require(Packed->NumBits >= 1 && Packed->NumBits <= 24, "bit counts stay within 1 ... 24");
		// The decoded values are dropped; the point is to run the decoder on all 512 positions.
		for (int32 Index = 0; Index < 512; Index++)
		{
			(void)FVoxelSculptPackedValues::Get(*Packed, Index);
		}
	}
	if (TileList.Surfaces)
	{
		// Each layer must be backed by 1024 input bytes, so 3000 bytes allow two layers at most.
		// Widening to int64 keeps the product from overflowing.
		Kavri::Fuzz::Require(int64(TileList.Surfaces->Layers.Num()) * 1024 <= int64(Size), "no more layers than the input holds");
		for (int32 Index = 0; Index < 512; Index++)
		{
			float Alpha = 0.f;
			FVoxelSurfaceTypeBlend Blend;
			TileList.Surfaces->Sample(Index, Alpha, Blend);
		}
	}
	Kavri::Fuzz::Require(int64(TileList.Metadata.Num()) * 512 <= int64(Size), "no more channels than the input holds");
	for (const FVoxelSculptMetadataEntry& Entry : TileList.Metadata)
	{
		// The pointers are tested before Num is called through them.
		Kavri::Fuzz::Require(Entry.Tile && Entry.Tile->Values && Entry.Tile->Values->Num() == 512, "512 values per channel");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	float Distances[512];
	float Ones[512];
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(512);
	for (int32 Index = 0; Index < 512; Index++)
	{
		// Every seventh distance, from index 0 on, is NaN; the others run from -4 to 11.75 in
		// steps of 0.25, so index 65 gives -3.75.
		Distances[Index] = Index % 7 == 0 ? NAN : float(Index % 64) * 0.25f - 4.f;
		Ones[Index] = 1.f;
		Blends[Index] = FVoxelSurfaceTypeBlend::FromType(GRock);
	}
	FVoxelSculptTileList Empty;
	Seeds.Add(Save(Empty));

	FVoxelSculptTileList TileList;
	TileList.Values = FVoxelSculptPackedValues::Pack(Distances, FIntVector::ZeroValue, FIntVector(8, 8, 8), 0.5f);
	// Saved once with distances alone, then again below with surfaces and a channel added.
	Seeds.Add(Save(TileList));
	TileList.Surfaces = FVoxelSculptSurfaces::Build(Ones, Blends.GetData(), FIntVector::ZeroValue, FIntVector(8, 8, 8));
	TileList.Metadata.Add({GWetness, FVoxelSculptMetadataTile::Build(Ones, *GWetness.MakeDefaultBuffer(512), GWetness, FIntVector::ZeroValue, FIntVector(8, 8, 8))});
	Seeds.Add(Save(TileList));

	FVoxelSculptTileList Pair;
	// Stores plain floats instead of packed codes, to cover the other form of Values.
	const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Floats = new FVoxelVolumeSculptFloatDistances();
	for (int32 Index = 0; Index < 512; Index++)
	{
		Floats->AddDistances[Index] = Distances[Index];
	}
	Pair.Values = Floats;
	Seeds.Add(Save(Pair));

	// No tile list is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		// A copy, because the saved list must stay a seed of its own.
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			// The filler depends on the current length: at length 10 it is 310, cut to the byte
			// 54.
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
