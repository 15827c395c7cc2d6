#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStamp.h"
#include "Layers/VoxelLayer.h"
#include "VoxelVolumeStamp.generated.h"

// A stamp of a volume layer: a 3D distance field, blended with what the layers below hold. It
// writes into Layer and into each of AdditionalLayers.
//
// Older data is upgraded: a legacy VoxelLayers array moves into Layer and AdditionalLayers
// (FixupProperties), and data saved at "RedizEziderVer" 6 or less takes its bounds extension
// from the deprecated BoundsExtension (PostSerialize).
UENUM()
enum class EVoxelVolumeBlendMode : uint8
{
	Additive = 0,
	Subtractive = 1,
	Intersect = 2,
	Override = 3,
};

USTRUCT()
struct FVoxelVolumeStamp : public FVoxelStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// The default volume layer.
	FVoxelVolumeStamp();

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelVolumeLayer> Layer;

	// Legacy: saved, never edited; only read to migrate old data.
	UPROPERTY()
	TArray<TObjectPtr<UVoxelVolumeLayer>> VoxelLayers;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TArray<TObjectPtr<UVoxelVolumeLayer>> AdditionalLayers;

	// Extension of an Intersect stamp's bounds, relative to their size.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	float BoundsExtensionMultiplier = 1.f;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	float MaximumBoundsExtension = 1000.f;

	UPROPERTY(VisibleAnywhere, Transient, Category = "Config")
	bool bDisableEditingLayers = false;

	UPROPERTY(VisibleAnywhere, Transient, Category = "Config")
	bool bDisableEditingBlendMode = false;

	void FixupProperties() override;
	void PostSerialize(const FArchive& Ar) override;
};

template <>
struct TStructOpsTypeTraits<FVoxelVolumeStamp> : public TStructOpsTypeTraitsBase2<FVoxelVolumeStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};
