#pragma once

// What the mega-material generation writes and the runtime reads: per render index its surface
// type, metadata channels and generated materials. Written by the authoring step only.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "Render/VoxelMaterialRenderIndex.h"
#include "Render/VoxelMegaMaterialTarget.h"
#include "VoxelMegaMaterialGeneratedData.generated.h"

class UMaterial;
class UMaterialInstanceConstant;
class UMaterialInterface;
class UVoxelMetadata;
class UVoxelSurfaceTypeAsset;
class UVoxelMegaMaterial;

// The surface type one render index stands for and the metadata channels its material reads.
USTRUCT()
struct FVoxelMegaMaterialSurfaceInfo
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UVoxelSurfaceTypeAsset> SurfaceType;

	UPROPERTY()
	TArray<TObjectPtr<UVoxelMetadata>> UsedMetadatas;
};

// The material generated for one render index and the instance chunks draw it with.
USTRUCT()
struct FVoxelMegaMaterialMaterialGeneratedMaterial
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterial> Material;

	UPROPERTY()
	TObjectPtr<UMaterialInstanceConstant> Instance;
};

// The material generated for one render target and its instance.
USTRUCT()
struct FVoxelMegaMaterialTargetGeneratedMaterial
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterial> Material;

	UPROPERTY()
	TObjectPtr<UMaterialInstanceConstant> Instance;
};

// What the authoring step made of a mega-material, saved with it and read at run time by its
// proxy. Slot k of MetadataIndexToMetadata is the world's metadata slot k, the number the GPU data
// and the material expressions agree on.
UCLASS()
class UVoxelMegaMaterialGeneratedData : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TMap<FVoxelMaterialRenderIndex, FVoxelMegaMaterialSurfaceInfo> IndexToSurfaceInfo;

	UPROPERTY()
	TMap<FVoxelMaterialRenderIndex, FVoxelMegaMaterialMaterialGeneratedMaterial> IndexToGeneratedMaterial;

	UPROPERTY()
	TArray<TObjectPtr<UVoxelMetadata>> MetadataIndexToMetadata;

	UPROPERTY()
	TMap<EVoxelMegaMaterialTarget, TObjectPtr<UMaterialInterface>> TargetToMaterial;

	void Serialize(FArchive& Ar) override;

private:
	UPROPERTY()
	TSoftObjectPtr<UVoxelMegaMaterial> SoftMegaMaterial;

	UPROPERTY()
	TMap<EVoxelMegaMaterialTarget, FVoxelMegaMaterialTargetGeneratedMaterial> TargetToGeneratedMaterial;
};
