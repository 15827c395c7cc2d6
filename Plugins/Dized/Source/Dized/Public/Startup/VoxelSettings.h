#pragma once

// The voxel kit's project settings (UVoxelSettings), read through GetDefault on the game thread;
// a project that sets nothing runs with the defaults written here.

#include "CoreMinimal.h"
#include "Startup/VoxelDeveloperSettings.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"
#include "VoxelSettings.generated.h"

class UVoxelHeightLayer;
class UVoxelVolumeLayer;

// A float curve offered to users as a starting point, under its asset's name unless overridden.
USTRUCT()
struct FVoxelInlineCurveTemplate
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FString DisplayNameOverride;

	UPROPERTY(EditAnywhere, Category = "Config", meta = (AllowedClasses = "/Script/Engine.CurveFloat"))
	FSoftObjectPath CurveAsset;
};

// The voxel kit's project settings: one default object, saved in the engine ini under
// "[/Script/Dized.VoxelSettings]" and shown in the project settings as "Dized". The stamp, layer
// and mega-material code read them; a project without entries gets the defaults below.
//
//     const UVoxelSettings* Settings = GetDefault<UVoxelSettings>();   // game thread
//     if (Settings->bEnableAutoStampActorLabeling) {...}
UCLASS(Config = Engine, DefaultConfig)
class UVoxelSettings : public UVoxelDeveloperSettings
{
	GENERATED_BODY()

public:
	UPROPERTY(Config, EditAnywhere, Category = "Stamps")
	bool bEnableAutoStampActorLabeling = true;

	// Its placeholders are filled by the labelling code.
	UPROPERTY(Config, EditAnywhere, Category = "Stamps")
	FString StampActorLabelFormat = TEXT("{Identifier} {BlendMode} {Layer} {Priority} {Type}");

	UPROPERTY(Config, EditAnywhere, Category = "Mega Material")
	bool bDisableMegaMaterialCacheAutoSave = false;

	UPROPERTY(Config, EditAnywhere, Category = "Mega Material")
	bool bDisableMegaMaterialAutoRecompile = false;

	UPROPERTY(Config, EditAnywhere, Category = "Stamps")
	bool bDisableAutomaticPriority = false;

	UPROPERTY(Config, EditAnywhere, Category = "Stamps")
	bool bRegenerateSeedOnStampDuplicate = true;

	UPROPERTY(Config, EditAnywhere, Category = "Layers")
	TSoftObjectPtr<UVoxelHeightLayer> DefaultHeightLayer;

	UPROPERTY(Config, EditAnywhere, Category = "Layers")
	TSoftObjectPtr<UVoxelVolumeLayer> DefaultVolumeLayer;

	UPROPERTY(Config, EditAnywhere, Category = "Curves")
	TArray<FVoxelInlineCurveTemplate> CurveTemplates;

	UVoxelSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
