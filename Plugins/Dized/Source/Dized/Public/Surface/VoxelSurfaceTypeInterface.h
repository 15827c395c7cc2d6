#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelSurfaceTypeInterface.generated.h"

class UMaterialInterface;

// What a surface type of the registry stands for: a plain surface type asset or a smart one that
// resolves to others by position. Loading one registers it (an FVoxelSurfaceType made from one
// does too); its GUID names it in saves across runs and is published as the hidden
// "VoxelSurfaceTypeGuid" asset-registry tag, so that the registry knows assets on disk.
UCLASS(Abstract, BlueprintType)
class UVoxelSurfaceTypeInterface : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// Zero until the registry first sees the asset, which then generates it.
	UPROPERTY(EditAnywhere, AdvancedDisplay)
	FGuid Guid;

	void PostLoad() override;
	void GetAssetRegistryTags(TArray<FAssetRegistryTag>& OutTags) const override;

	// Stands for the smart surface type class until it exists: smart types take the odd raw values
	// of FVoxelSurfaceType.
	virtual bool IsSmartSurfaceType() const
	{
		return false;
	}
};

// A plain surface type: what a piece of terrain is made of. A new one gets a random seed on the
// next game-thread tick when its seed is empty; a duplicate always gets a new one.
UCLASS(BlueprintType)
class UVoxelSurfaceTypeAsset : public UVoxelSurfaceTypeInterface
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<UMaterialInterface> Material;

	// Listed by the surface type table, which signals "InvisibleSurfaces" when the list changes.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bInvisible = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BlendSmoothness = 0.5f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, AdvancedDisplay)
	FVoxelExposedSeed Seed;

	UPROPERTY()
	TObjectPtr<UObject> LegacyMaterial;

	void PostInitProperties() override;
	using Super::PostDuplicate;
	void PostDuplicate(EDuplicateMode::Type DuplicateMode) override;
};
