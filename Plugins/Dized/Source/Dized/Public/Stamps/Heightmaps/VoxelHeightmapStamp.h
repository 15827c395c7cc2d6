#pragma once

#include "CoreMinimal.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelHeightmapStamp.generated.h"

class FVoxelRuntimeMetadataOverrides;

// A height stamp that shapes terrain from a heightmap asset: the height grid, centred on the
// stamp's origin, gives the height; its weight maps paint surface types and write float metadata.
//
//     FVoxelHeightmapStamp Stamp;
//     Stamp.Heightmap = Heightmap;
//     Stamp.WeightmapSurfaceTypes.Add({0, nullptr, Rock});   // weight map 0 paints Rock
//
// The runtime shares the asset's grids: a later edit of the asset reaches the world only once the
// stamp is updated. A stamp without a heightmap, height layer or valid height grid contributes
// nothing (its runtime fails, silently).
USTRUCT(BlueprintType)
struct FVoxelHeightmapStampWeightmapSurfaceType
{
	GENERATED_BODY()

	// Index of the weight map in the heightmap's Weights.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	int32 Index = 0;

	// Legacy: never read.
	UPROPERTY()
	TObjectPtr<UObject> Material;

	// Replaces the weight map's own surface type; null keeps it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceType;
};

USTRUCT()
struct FVoxelHeightmapStamp : public FVoxelHeightStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelHeightmap> Heightmap;

	// Legacy: never read.
	UPROPERTY()
	TObjectPtr<UObject> DefaultMaterial;

	// Painted where no weight map decides; null takes the heightmap's.
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelSurfaceTypeInterface> DefaultSurfaceType;

	// The first entry of a weight map's index decides its surface type.
	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FVoxelHeightmapStampWeightmapSurfaceType> WeightmapSurfaceTypes;

	UObject* GetAsset() const override;
};

template <>
struct TStructOpsTypeTraits<FVoxelHeightmapStamp> : public TStructOpsTypeTraitsBase2<FVoxelHeightmapStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

// A default-constructed reference already holds a stamp (with no heightmap).
USTRUCT()
struct FVoxelHeightmapStampRef : public FVoxelHeightStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightmapStamp;

	FVoxelHeightmapStampRef();
};

USTRUCT()
struct FVoxelHeightmapInstancedStampRef : public FVoxelHeightInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightmapStamp;

	FVoxelHeightmapInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightmapStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightmapInstancedStampRef)

// Read-only after Initialize and applied by many workers at once, each application with its own
// buffers. Bulk queries get heights only; sparse ones also the weight maps' surface types and
// metadata (with the stamp's metadata overrides), blended in by the stamp's alpha, where Behavior
// affects them and the query asks for them. A stored BlendMode outside Max, Min and Override acts
// as Max.
USTRUCT()
struct FVoxelHeightmapStampRuntime : public FVoxelHeightStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelHeightmapStamp* HeightmapStamp = nullptr;
	float ScaleXY = 0.f;
	FVoxelSurfaceType DefaultSurfaceType;
	float ScaleZ = 0.f;
	float OffsetZ = 0.f;
	bool bUseBicubic = true;
	TSharedPtr<const FVoxelHeightmapHeightData> HeightData;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;
	TArray<FVoxelHeightmapStampWeightLayer> Weights;

	int32 GetDataOffset() const override
	{
		return int32(reinterpret_cast<const uint8*>(&HeightmapStamp) - reinterpret_cast<const uint8*>(this));
	}
	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	FVoxelBox GetLocalBounds() const override;
	// Applied by its blend mode over what lies below, never in place of it.
	bool IsOverride() const override
	{
		return false;
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform) const override;
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const override;

	// A sample s is the stamp-space height s * HeightScale + HeightOffset.
	float GetHeightScale() const;
	float GetHeightOffset() const;
	// Max for any stored value but Min and Override.
	EVoxelHeightBlendMode GetBlendMode() const;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelHeightmapStampRuntime)
