// Heightmap grids read from outside bytes: a cooked package's height and weight layers. The first
// byte picks the layer. A load either fails the archive and keeps no grid, or keeps one whose
// sizes match its bytes, so the samplers stay inside it.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Interfaces/ITargetPlatform.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "UObject/Package.h"

namespace
{
	struct FFuzzCookTarget : ITargetPlatform
	{
		FString PlatformName() const override
		{
			return TEXT("FuzzPlatform");
		}
	};

	UVoxelHeightmap* GHeightmap = nullptr;
	UVoxelHeightmap_Weight* GWeight = nullptr;

	TArray<uint8> SaveCooked(const uint8 Kind, UObject& Layer)
	{
		static const FFuzzCookTarget Target;
		TArray<uint8> Bytes = {Kind};
		TArray<uint8> Body;
		FMemoryWriter Writer(Body, true);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Archive.SetCookingTarget(&Target);
		Layer.Serialize(Archive);
		Bytes.Append(Body);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	GHeightmap = NewObject<UVoxelHeightmap>(GetTransientPackage(), TEXT("FuzzHeightmap"));
	GHeightmap->AddToRoot();
	GWeight = NewObject<UVoxelHeightmap_Weight>(GHeightmap, TEXT("FuzzWeight"));
	GHeightmap->Weights.Add(GWeight);
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 1, int32(FMath::Min<size_t>(Size - 1, 1 << 24)));
	FMemoryReader Reader(Bytes, true);
	// Never loads packages: only objects in memory resolve.
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);
	if (Data[0] % 2 == 0)
	{
		UVoxelHeightmap_Height* Height = GHeightmap->Height;
		Height->Data.Reset();
		Height->Serialize(Archive);
		Kavri::Fuzz::Require(!Height->Data || (!Archive.IsError() && Height->Data->IsValid()), "kept a height grid that does not hold");
		Kavri::Fuzz::Require(!Height->Data || (FMath::IsFinite(Height->Data->MinHeight) && FMath::IsFinite(Height->Data->MaxHeight)), "kept a height range that is not finite");
	}
	else
	{
		GWeight->Data.Reset();
		GWeight->Serialize(Archive);
		Kavri::Fuzz::Require(!GWeight->Data || (!Archive.IsError() && GWeight->Data->IsValid()), "kept a weight grid that does not hold");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// A 16-bit and a float height grid, and a weight grid, as a cooking save writes them; and a
	// height layer as any other save writes it.
	UVoxelHeightmap* Heightmap = NewObject<UVoxelHeightmap>(GetTransientPackage(), TEXT("FuzzSeedHeightmap"));
	const TSharedRef<FVoxelHeightmapHeightData> Grid = MakeShared<FVoxelHeightmapHeightData>();
	Grid->SizeX = 3;
	Grid->SizeY = 2;
	Grid->MinHeight = 0.f;
	Grid->MaxHeight = 1.f;
	Grid->Samples.Init(0xFF, 3 * 2 * 2);
	Heightmap->Height->Data = Grid;
	Seeds.Add(SaveCooked(0, *Heightmap->Height));

	const TSharedRef<FVoxelHeightmapHeightData> FloatGrid = MakeShared<FVoxelHeightmapHeightData>(*Grid);
	FloatGrid->bIsUInt16 = false;
	FloatGrid->Samples.Init(0, 3 * 2 * 4);
	Heightmap->Height->Data = FloatGrid;
	Seeds.Add(SaveCooked(2, *Heightmap->Height));

	UVoxelHeightmap_Weight* Weight = NewObject<UVoxelHeightmap_Weight>(Heightmap);
	const TSharedRef<FVoxelHeightmapWeightData> WeightGrid = MakeShared<FVoxelHeightmapWeightData>();
	WeightGrid->SizeX = 2;
	WeightGrid->SizeY = 2;
	WeightGrid->Samples = {0, 64, 128, 255};
	Weight->Data = WeightGrid;
	Seeds.Add(SaveCooked(1, *Weight));

	// A megabyte and more: a 16-bit grid of 724 by 724.
	const TSharedRef<FVoxelHeightmapHeightData> LargeGrid = MakeShared<FVoxelHeightmapHeightData>(*Grid);
	LargeGrid->SizeX = 724;
	LargeGrid->SizeY = 724;
	LargeGrid->Samples.SetNumUninitialized(724 * 724 * 2);
	for (int32 Index = 0; Index < LargeGrid->Samples.Num(); Index++)
	{
		LargeGrid->Samples[Index] = uint8(Index * 7);
	}
	Heightmap->Height->Data = LargeGrid;
	Seeds.Add(SaveCooked(0, *Heightmap->Height));
	Heightmap->Height->Data = Grid;

	TArray<uint8> Plain = {0};
	TArray<uint8> Body;
	FMemoryWriter Writer(Body, true);
	FObjectAndNameAsStringProxyArchive Archive(Writer, false);
	Heightmap->Height->Serialize(Archive);
	Plain.Append(Body);
	Seeds.Add(Plain);
}
