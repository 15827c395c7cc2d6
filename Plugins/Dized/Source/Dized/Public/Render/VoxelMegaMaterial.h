#pragma once

// The mega-material: the one material set a voxel world draws all its terrain with. Authoring
// settings and generated data live on UVoxelMegaMaterial; renderers read its proxy.

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "VoxelMegaMaterial.generated.h"

class FVoxelMegaMaterialProxy;
class UMaterialInterface;
class UMaterialFunctionInterface;
class UTexture2D;
class UVoxelSurfaceTypeAsset;
class UVoxelMegaMaterialGeneratedData;

// Where the material of one render target comes from.
UENUM(BlueprintType)
enum class EVoxelMegaMaterialGenerationType : int32
{
	// The material set in the matching Custom property.
	Custom = 0,
	// The material the authoring step generated.
	Generated = 1,
};

// The material set a voxel world draws all its terrain with: one material per render index, each
// index standing for a surface type, plus one material per render target. The authoring step that
// turns these settings into materials writes the generated data; the runtime reads the cooked copy
// through the proxy.
//
//     const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = MegaMaterial->GetProxy();
//     const uint8 RenderIndex = Proxy->GetRenderIndex(SurfaceType);   // 0: no layer
//
// Game thread. The proxy is made on the first GetProxy and never refreshed: it reflects the
// generated data of that moment, and configurations compare it by identity.
UCLASS(BlueprintType)
class UVoxelMegaMaterial : public UVoxelAsset
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	bool bAutomaticallyDetectNewSurfaces = true;

	UPROPERTY()
	TArray<TObjectPtr<UMaterialInterface>> Materials;

	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<TObjectPtr<UVoxelSurfaceTypeAsset>> SurfaceTypes;

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialFunctionInterface> AttributePostProcess;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelMegaMaterialGenerationType NonNaniteMaterialType = EVoxelMegaMaterialGenerationType::Custom;

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialInterface> CustomNonNaniteMaterial;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelMegaMaterialGenerationType NaniteDisplacementMaterialType = EVoxelMegaMaterialGenerationType::Generated;

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialInterface> CustomNaniteDisplacementMaterial;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelMegaMaterialGenerationType LumenMaterialType = EVoxelMegaMaterialGenerationType::Generated;

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialInterface> CustomLumenMaterial;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bEnableSmoothBlends = true;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bGenerateMaskedMaterial = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bGenerateTwoSidedMaterial = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bSetHasPixelAnimation = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bEnablePixelDepthOffset = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bEnableDitherNoiseTexture = false;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TSoftObjectPtr<UTexture2D> DitherNoiseTexture = TSoftObjectPtr<UTexture2D>(FSoftObjectPath(TEXT("/Engine/EngineMaterials/Good64x64TilingNoiseHighFreq.Good64x64TilingNoiseHighFreq")));

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialInterface> CustomOutputsMaterial;

	// Made on first use and kept: configurations compare it by identity.
	TSharedRef<const FVoxelMegaMaterialProxy> GetProxy();

	// What the runtime reads: the cooked generated data once loaded.
	UVoxelMegaMaterialGeneratedData* GetGeneratedData() const
	{
		return GeneratedData;
	}
	// What the authoring step calls when it has generated the materials: the data becomes both the
	// one in use and the one saved. A proxy made earlier keeps what it read.
	void SetGeneratedData(UVoxelMegaMaterialGeneratedData* NewGeneratedData);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;

private:
	UPROPERTY(Transient)
	TObjectPtr<UVoxelMegaMaterialGeneratedData> GeneratedData;

	UPROPERTY()
	TObjectPtr<UVoxelMegaMaterialGeneratedData> CookedGeneratedData;

	TSharedPtr<const FVoxelMegaMaterialProxy> Proxy;
};
