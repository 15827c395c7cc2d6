/*
 * Stores heightmap grids and turns a heightmap asset into the reference struct that graphs use.
 * Height and weight layers write their grids only when cooking, as a small header followed by
 * samples in bulk data, and check sizes on load before keeping anything. Data is set only once a
 * grid has passed those checks. MakeHeightmapRef then gathers settings, height data and the usable
 * weight layers into one reference.
 */
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelHeightmap, Log, All);

namespace
{
	// By division: the product of two sizes and a sample size may not fit 64 bits.
	bool HoldsGrid(const int32 SizeX, const int32 SizeY, const int64 BytesPerSample, const int64 NumBytes)
	{
		if (SizeX < 1 || SizeY < 1 || NumBytes % BytesPerSample != 0)
		{
			return false;
		}
		const int64 NumSamples = NumBytes / BytesPerSample;
		// For 2 x 3 samples of 2 bytes, 12 bytes make 6 samples; 6 divides evenly by 3 and gives
		// 2, which matches SizeX. The remainder test matters because 7 / 3 is also 2.
		return NumSamples % SizeY == 0 && NumSamples / SizeY == SizeX;
	}

	// SizeX x SizeY x BytesPerSample, or -1 when a size is below 1 or the product passes int64.
	// 0 x 0 is the empty grid a cooking save writes for a layer without one: it loads as no grid.
	int64 GridBytes(const int32 SizeX, const int32 SizeY, const int64 BytesPerSample)
	{
		if (SizeX == 0 && SizeY == 0)
		{
			return 0;
		}
		// The size tests come first, so the divisions never divide by zero. Dividing the limit
		// instead of multiplying the sizes keeps the check itself from overflowing.
		if (SizeX < 1 || SizeY < 1 || int64(SizeX) > MAX_int64 / BytesPerSample / int64(SizeY))
		{
			return -1;
		}
		return int64(SizeX) * int64(SizeY) * BytesPerSample;
	}

	// Inside the bulk data: an int64 byte count, then the bytes. Loading takes only exactly
	// ExpectedBytes, and only when that many are left, before allocating anything.
	void SerializeSamples(FArchive& Ar, TArray64<uint8>& Samples, const int64 ExpectedBytes)
	{
		int64 NumBytes = Samples.Num();
		Ar << NumBytes;
		if (Ar.IsLoading())
		{
			const int64 Remaining = Ar.GetRemainingBytes();
			// NumBytes comes from the archive, so it is compared with the size computed from the
			// grid header and with what is left to read. An archive that cannot tell how much
			// remains is refused as well.
			if (Ar.IsError() || NumBytes != ExpectedBytes || Remaining == INDEX_NONE || NumBytes > Remaining)
			{
				Ar.SetError();
				Samples.Empty();
				return;
			}
			Samples.SetNumUninitialized(NumBytes);
		}
		Ar.Serialize(Samples.GetData(), NumBytes);
	}

	// Steps shared by both layers: the version, then whether a grid follows. True when the grid
	// block is to be read or written.
	bool SerializeGridHeader(FArchive& Ar, const bool bHasGrid)
	{
		FVoxelUtilities::UsingVoxelCustomVersion(Ar);
		int32 Version = 0;
		Ar << Version;
		// True except in a cooking save, so an ordinary save marks that no grid follows. On load
		// the stored flag overwrites this value.
		bool bNoData = !(Ar.IsSaving() && Ar.IsCooking());
		Ar << bNoData;
		if (Ar.IsError())
		{
			return false;
		}
		if (Ar.IsLoading())
		{
			return !bNoData;
		}
		// When only counting memory, the grid has to exist, because the callers dereference Data
		// on that path.
		return Ar.IsCooking() || (Ar.IsCountingMemory() && bHasGrid);
	}

	void ReportCorruptGrid(const UObject& Owner, const TCHAR* What)
	{
		UE_LOG(LogVoxelHeightmap, Error, TEXT("%s: the stored %s grid is corrupt and was not loaded"), *Owner.GetPathName(), What);
	}
}

bool FVoxelHeightmapHeightData::IsValid() const
{
	// Samples are raw bytes: 2 per height when stored as uint16, otherwise 4.
	return HoldsGrid(SizeX, SizeY, bIsUInt16 ? 2 : 4, Samples.Num());
}

bool FVoxelHeightmapWeightData::IsValid() const
{
	return HoldsGrid(SizeX, SizeY, 1, Samples.Num());
}

UVoxelHeightmap_Height::UVoxelHeightmap_Height()
{
	ScaleZ = 64000.f;
	OffsetZ = 0.f;
	bUseBicubic = true;
}

void UVoxelHeightmap_Height::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	if (!SerializeGridHeader(Ar, Data.IsValid()))
	{
		return;
	}
	if (Ar.IsCountingMemory() && !Ar.IsCooking())
	{
		Ar.CountBytes(Data->Samples.Num(), Data->Samples.Max());
		return;
	}
	if (Ar.IsLoading())
	{
		// The old grid goes before anything is read, so each failing exit below leaves Data null
		// instead of stale.
		Data.Reset();
	}
	// Saving writes the grid it has, or an empty one.
	TSharedRef<FVoxelHeightmapHeightData> Grid = MakeShared<FVoxelHeightmapHeightData>();
	if (Ar.IsSaving() && Data)
	{
		// Serializes a copy, since the << operators take their fields by reference and the live
		// grid should not be exposed to them.
		Grid = MakeShared<FVoxelHeightmapHeightData>(*Data);
	}

	// A second version number, for the grid block, separate from the one in the shared header.
	// Fields must be read in the order they were written.
	int32 Version = 0;
	Ar << Version;
	Ar << Grid->SizeX;
	Ar << Grid->SizeY;
	Ar << Grid->bIsUInt16;
	Ar << Grid->HeightScale;
	Ar << Grid->HeightOffset;
	Ar << Grid->MinHeight;
	Ar << Grid->MaxHeight;
	if (!Ar.IsLoading())
	{
		FVoxelUtilities::SerializeBulkData(this, BulkData, Ar, [&](FArchive& BulkAr)
		{
			// The expected size is only compared when loading, so the grid's own byte count is
			// enough here.
			SerializeSamples(BulkAr, Grid->Samples, Grid->Samples.Num());
		});
		return;
	}

	// Computed from the header just read, before any samples are touched: 0 x 0 gives 0 bytes, and
	// impossible sizes give -1, which is refused below.
	const int64 ExpectedBytes = GridBytes(Grid->SizeX, Grid->SizeY, Grid->bIsUInt16 ? 2 : 4);
	if (Ar.IsError() || ExpectedBytes < 0 || !FMath::IsFinite(Grid->MinHeight) || !FMath::IsFinite(Grid->MaxHeight))
	{
		ReportCorruptGrid(*this, TEXT("height"));
		Ar.SetError();
		return;
	}
	FVoxelUtilities::SerializeBulkData(this, BulkData, Ar, [&](FArchive& BulkAr)
	{
		SerializeSamples(BulkAr, Grid->Samples, ExpectedBytes);
	});
	// A 0 x 0 grid loads 0 bytes without an error but fails IsValid, so it leaves Data null and
	// logs nothing. The log message is kept for real archive errors.
	if (Ar.IsError() || !Grid->IsValid())
	{
		// Also the empty grid, and an archive that carries no bulk data: without samples there is
		// no grid to keep.
		if (Ar.IsError())
		{
			ReportCorruptGrid(*this, TEXT("height"));
		}
		return;
	}
	Data = MoveTemp(Grid);
}

void UVoxelHeightmap_Height::Serialize(const FStructuredArchive::FRecord Record)
{
	// Sends the structured form through the same code, so both produce the same data layout.
	Serialize(Record.GetUnderlyingArchive());
}

// Follows the same steps as the height layer, but its header has just the two sizes and each
// sample takes one byte.
void UVoxelHeightmap_Weight::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	if (!SerializeGridHeader(Ar, Data.IsValid()))
	{
		return;
	}
	if (Ar.IsCountingMemory() && !Ar.IsCooking())
	{
		Ar.CountBytes(Data->Samples.Num(), Data->Samples.Max());
		return;
	}
	if (Ar.IsLoading())
	{
		Data.Reset();
	}
	TSharedRef<FVoxelHeightmapWeightData> Grid = MakeShared<FVoxelHeightmapWeightData>();
	if (Ar.IsSaving() && Data)
	{
		Grid = MakeShared<FVoxelHeightmapWeightData>(*Data);
	}

	int32 Version = 0;
	Ar << Version;
	Ar << Grid->SizeX;
	Ar << Grid->SizeY;
	if (!Ar.IsLoading())
	{
		FVoxelUtilities::SerializeBulkData(this, BulkData, Ar, [&](FArchive& BulkAr)
		{
			SerializeSamples(BulkAr, Grid->Samples, Grid->Samples.Num());
		});
		return;
	}

	const int64 ExpectedBytes = GridBytes(Grid->SizeX, Grid->SizeY, 1);
	if (Ar.IsError() || ExpectedBytes < 0)
	{
		ReportCorruptGrid(*this, TEXT("weight"));
		Ar.SetError();
		return;
	}
	FVoxelUtilities::SerializeBulkData(this, BulkData, Ar, [&](FArchive& BulkAr)
	{
		SerializeSamples(BulkAr, Grid->Samples, ExpectedBytes);
	});
	if (Ar.IsError() || !Grid->IsValid())
	{
		if (Ar.IsError())
		{
			ReportCorruptGrid(*this, TEXT("weight"));
		}
		return;
	}
	Data = MoveTemp(Grid);
}

void UVoxelHeightmap_Weight::Serialize(const FStructuredArchive::FRecord Record)
{
	Serialize(Record.GetUnderlyingArchive());
}

UVoxelHeightmap::UVoxelHeightmap()
{
	// The height layer is a default subobject, so it has to be created in the constructor.
	Height = CreateDefaultSubobject<UVoxelHeightmap_Height>(TEXT("Height"));
}

// Returns nothing for a null weight, or one without a valid grid, so the caller can simply skip
// it.
TOptional<FVoxelHeightmapStampWeightLayer> FVoxelHeightmapStampWeightLayer::Make(const UVoxelHeightmap_Weight* Weight, const FVoxelSurfaceType SurfaceType)
{
	if (!Weight || !Weight->Data || !Weight->Data->IsValid())
	{
		return {};
	}
	FVoxelHeightmapStampWeightLayer Layer;
	Layer.SurfaceType = SurfaceType;
	Layer.Type = Weight->Type;
	Layer.Strength = Weight->Strength;
	Layer.Metadata = FVoxelMetadataRef(Weight->Metadata.Get());
	Layer.bUseBicubic = Weight->bUseBicubic;
	Layer.Data = Weight->Data;
	return Layer;
}

FVoxelHeightmapRef FVoxelHeightmapRef::Make(const UVoxelHeightmap& Heightmap)
{
	return MakeHeightmapRef(Heightmap);
}

// The result comes in three degrees: an empty reference without a height layer; the object and its
// settings, but no height data or weights, when the grid is missing or invalid; or everything.
FVoxelHeightmapRef MakeHeightmapRef(const UVoxelHeightmap& Heightmap)
{
	FVoxelHeightmapRef Ref;
	const UVoxelHeightmap_Height* Height = Heightmap.Height;
	if (!Height)
	{
		return Ref;
	}
	Ref.Heightmap = FVoxelObjectPtr(&Heightmap);
	Ref.ScaleXY = Heightmap.ScaleXY;
	Ref.DefaultSurfaceType = FVoxelSurfaceType(Heightmap.DefaultSurfaceType.Get());
	Ref.ScaleZ = Height->ScaleZ;
	Ref.OffsetZ = Height->OffsetZ;
	if (!Height->Data || !Height->Data->IsValid())
	{
		return Ref;
	}
	Ref.HeightData = Height->Data;
	for (const UVoxelHeightmap_Weight* Weight : Heightmap.Weights)
	{
		// The surface type is worked out before Make can reject a null Weight, hence the test in
		// the argument. Unusable layers are skipped, so an index into Ref.Weights need not match
		// the same index in Heightmap.Weights.
		if (TOptional<FVoxelHeightmapStampWeightLayer> Layer = FVoxelHeightmapStampWeightLayer::Make(Weight, Weight ? FVoxelSurfaceType(Weight->SurfaceType.Get()) : FVoxelSurfaceType()))
		{
			Ref.Weights.Add(MoveTemp(*Layer));
		}
	}
	return Ref;
}

UClass* FVoxelHeightmapRefPinType::GetAllowedClass() const
{
	return UVoxelHeightmap::StaticClass();
}

UScriptStruct* FVoxelHeightmapRefPinType::GetStruct() const
{
	return FVoxelHeightmapRef::StaticStruct();
}

FVoxelObjectPtr FVoxelHeightmapRefPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	// Memory is untyped, so the struct must be FVoxelHeightmapRef or derive from it before the
	// cast below is valid.
	if (!Struct || !Memory || !Struct->IsChildOf(FVoxelHeightmapRef::StaticStruct()))
	{
		return {};
	}
	return static_cast<const FVoxelHeightmapRef*>(Memory)->Heightmap;
}

FVoxelInstancedStruct FVoxelHeightmapRefPinType::MakeStructValue(const UObject* Object) const
{
	// Cast gives null for a null object as well as for another class; both end in an empty
	// reference of the right struct type.
	if (const UVoxelHeightmap* Heightmap = Cast<UVoxelHeightmap>(Object))
	{
		return FVoxelInstancedStruct::Make(MakeHeightmapRef(*Heightmap));
	}
	return FVoxelInstancedStruct::Make(FVoxelHeightmapRef());
}
