#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStamp.h"
#include "Layers/VoxelLayer.h"
#include "VoxelHeightStamp.generated.h"

// A stamp of a height layer: a height field over XY, blended with what the layers below hold. It
// writes into Layer and into each of AdditionalLayers.
//
// Older data is upgraded: a legacy VoxelLayers array moves into Layer and AdditionalLayers
// (FixupProperties), and data saved at "RedizEziderVer" 6 or less takes its padding from the
// deprecated BoundsExtension (PostSerialize).
UENUM()
enum class EVoxelHeightBlendMode : uint8
{
	Max = 0,
	Min = 1,
	Override = 2,
};

USTRUCT()
struct FVoxelHeightStamp : public FVoxelStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// The default height layer.
	FVoxelHeightStamp();

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelHeightLayer> Layer;

	// Legacy: saved, never edited; only read to migrate old data.
	UPROPERTY()
	TArray<TObjectPtr<UVoxelHeightLayer>> VoxelLayers;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TArray<TObjectPtr<UVoxelHeightLayer>> AdditionalLayers;

	// Scales the vertical padding of the stamp's height range.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	float HeightPaddingMultiplier = 0.1f;

	UPROPERTY(VisibleAnywhere, Transient, Category = "Config")
	bool bDisableEditingLayers = false;

	UPROPERTY(VisibleAnywhere, Transient, Category = "Config")
	bool bDisableEditingBlendMode = false;

	void FixupProperties() override;
	void PostSerialize(const FArchive& Ar) override;
};

template <>
struct TStructOpsTypeTraits<FVoxelHeightStamp> : public TStructOpsTypeTraitsBase2<FVoxelHeightStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};
