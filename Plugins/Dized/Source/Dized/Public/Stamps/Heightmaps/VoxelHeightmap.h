#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Objects/VoxelAsset.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "Serialization/BulkData.h"
#include "Serialization/StructuredArchive.h"
#include "UObject/ObjectPtr.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelHeightmap.generated.h"

class UVoxelFloatMetadata;
class UVoxelHeightmap;
class UVoxelSurfaceTypeInterface;

// A heightmap asset: a grid of heights, and weight maps that paint surface types and write a float
// metadata channel. The grids are immutable blocks shared by the asset, the heightmap stamps'
// runtimes and the graph's heightmap references, so a runtime or reference made from the asset
// keeps working however the asset changes afterwards:
//
//     UVoxelHeightmap* Heightmap = NewObject<UVoxelHeightmap>();
//     Heightmap->Height->Data = MakeShared<const FVoxelHeightmapHeightData>(MoveTemp(Grid));
//     FVoxelHeightmapStamp Stamp;
//     Stamp.Heightmap = Heightmap;
//
// Grids come from the editor's import, which this runtime does not have, and reach a game through
// a save for a cooking target: only such a save writes them, any other save reloads without grids.
// Loading checks every grid against its stored sizes and bytes; one that does not hold fails the
// archive and is not kept. A grid whose sizes do not match its bytes (IsValid) is never sampled: a
// stamp over it fails, a weight map over it is left out. Game thread for the objects; the blocks
// are read from any thread.
UENUM()
enum class EVoxelHeightmapWeightType : uint8
{
	// Laid over the result one map after the other, each by its own weight.
	AlphaBlended = 0,
	// These maps share a point in proportion to their weights.
	WeightBlended = 1,
};

// The height grid: SizeX x SizeY samples, row by row (X fastest), little-endian, unsigned 16-bit
// when bIsUInt16 else 32-bit floats. A sample's normalised value is sample / 65535 (16-bit) or the
// sample itself; MinHeight and MaxHeight are the smallest and largest normalised value.
struct FVoxelHeightmapHeightData
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	bool bIsUInt16 = true;
	float HeightScale = 1.f;
	float HeightOffset = 0.f;
	float MinHeight = 0.f;
	float MaxHeight = 0.f;
	TArray64<uint8> Samples;

	// Both sizes at least 1 and exactly SizeX x SizeY samples of the format: what the samplers need
	// to stay inside Samples.
	bool IsValid() const;
	const uint16* GetUInt16Samples() const
	{
		return reinterpret_cast<const uint16*>(Samples.GetData());
	}
	const float* GetFloatSamples() const
	{
		return reinterpret_cast<const float*>(Samples.GetData());
	}
};

// One weight grid: SizeX x SizeY bytes (0 to 255), row by row.
struct FVoxelHeightmapWeightData
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	TArray64<uint8> Samples;

	// Both sizes at least 1 and exactly SizeX x SizeY bytes.
	bool IsValid() const;
};

// The height layer of a heightmap, always the "Height" sub-object of its heightmap.
UCLASS(Within = UVoxelHeightmap)
class UVoxelHeightmap_Height : public UObject
{
	GENERATED_BODY()

public:
	UVoxelHeightmap_Height();

	UPROPERTY(EditAnywhere, Category = "Config")
	float ScaleZ = 64000.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	float OffsetZ = 0.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bUseBicubic = true;

	// Null until a grid is loaded.
	TSharedPtr<const FVoxelHeightmapHeightData> Data;

	// The grid travels only in saves for a cooking target, its samples in the package's bulk data.
	void Serialize(FArchive& Ar) override;
	// The record form of Serialize(FArchive&).
	void Serialize(FStructuredArchive::FRecord Record);

private:
	// Holds the samples only while a save or a load runs.
	FByteBulkData BulkData;
};

// One weight map of a heightmap.
UCLASS(Within = UVoxelHeightmap)
class UVoxelHeightmap_Weight : public UObject
{
	GENERATED_BODY()

public:
	// Legacy: never read.
	UPROPERTY()
	TObjectPtr<UObject> Material;

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceType;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelHeightmapWeightType Type = EVoxelHeightmapWeightType::AlphaBlended;

	UPROPERTY(EditAnywhere, Category = "Config")
	float Strength = 1.f;

	// When set, the map's weight is also this channel's value.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelFloatMetadata> Metadata;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	bool bUseBicubic = false;

	// Null until a grid is loaded.
	TSharedPtr<const FVoxelHeightmapWeightData> Data;

	// As the height layer's: the grid travels only in saves for a cooking target.
	void Serialize(FArchive& Ar) override;
	// The record form of Serialize(FArchive&).
	void Serialize(FStructuredArchive::FRecord Record);

private:
	FByteBulkData BulkData;
};

UCLASS()
class UVoxelHeightmap : public UVoxelAsset
{
	GENERATED_BODY()

public:
	UVoxelHeightmap();

	// World size of one grid cell.
	UPROPERTY(EditAnywhere, Category = "Config")
	float ScaleXY = 100.f;

	// Legacy: never read.
	UPROPERTY()
	TObjectPtr<UObject> DefaultMaterial;

	// Painted where no weight map decides.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelSurfaceTypeInterface> DefaultSurfaceType;

	UPROPERTY()
	TObjectPtr<UVoxelHeightmap_Height> Height;

	// Entries may be null.
	UPROPERTY()
	TArray<TObjectPtr<UVoxelHeightmap_Weight>> Weights;
};

// A weight map as stamps and references sample it: its surface type, blending, metadata channel
// and shared grid (never null in a runtime or a reference).
struct FVoxelHeightmapStampWeightLayer
{
	FVoxelSurfaceType SurfaceType;
	EVoxelHeightmapWeightType Type = EVoxelHeightmapWeightType::AlphaBlended;
	float Strength = 1.f;
	FVoxelMetadataRef Metadata;
	bool bUseBicubic = false;
	TSharedPtr<const FVoxelHeightmapWeightData> Data;

	// The layer of Weight with the given surface type; unset when Weight is null or has no valid grid.
	static TOptional<FVoxelHeightmapStampWeightLayer> Make(const UVoxelHeightmap_Weight* Weight, FVoxelSurfaceType SurfaceType);
};

// What a graph pin holds of a heightmap: the asset's values and its shared grids, copied by value.
// Empty (no HeightData, no weights) for an asset without a valid height grid.
USTRUCT()
struct FVoxelHeightmapRef
{
	GENERATED_BODY()

	FVoxelObjectPtr Heightmap;
	float ScaleXY = 0.f;
	FVoxelSurfaceType DefaultSurfaceType;
	float ScaleZ = 0.f;
	float OffsetZ = 0.f;
	TSharedPtr<const FVoxelHeightmapHeightData> HeightData;
	TArray<FVoxelHeightmapStampWeightLayer> Weights;

	// MakeHeightmapRef.
	static FVoxelHeightmapRef Make(const UVoxelHeightmap& Heightmap);
};

// The reference graphs get from the asset: empty without a Height sub-object, without weights when
// the height grid is missing; null weight maps and those without a grid are left out. Game thread:
// registers the asset's surface types on first use.
FVoxelHeightmapRef MakeHeightmapRef(const UVoxelHeightmap& Heightmap);

// Lets a "Heightmap" pin take a heightmap asset as its default: any other object gives an empty
// reference.
USTRUCT()
struct FVoxelHeightmapRefPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
