#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "Materials/MaterialInterface.h"
#include "Settings/KavriPBDTypes.h"
#include "UObject/SoftObjectPtr.h"
#include "KavriPBDSettings.generated.h"

// The position-based-dynamics project settings, read from the class default object; nothing
// writes them at run time, so any game-thread code may read them at any time:
//
//   const UKavriPBDSettings* Settings = GetDefault<UKavriPBDSettings>();
//   const FKavriPBDFluidMaterial& Blood = GetFluidMaterial(*Settings, uint8(EKavriPBDFluidType::Blood));
//   const int32 Cells = RoundPoolSize(Settings->FluidGridCells);
UCLASS(Config = Game, DefaultConfig)
class UKavriPBDSettings : public UDeveloperSettings
{
	GENERATED_BODY()

public:
	UKavriPBDSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(Config, EditAnywhere)
	bool bEnabled = true;
	UPROPERTY(Config, EditAnywhere)
	bool bSimulateInEditor = false;
	// Seconds per solver step (the float nearest 1/60).
	UPROPERTY(Config, EditAnywhere)
	float FixedTimestep = 1.f / 60.f;
	UPROPERTY(Config, EditAnywhere)
	int32 Substeps = 1;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxStepsPerFrame = 3;
	UPROPERTY(Config, EditAnywhere)
	FVector Gravity = FVector(0.0, 0.0, -980.0);
	UPROPERTY(Config, EditAnywhere)
	float RecenterDistance = 5000.f;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxFluidParticles = 32768;
	// The smoothing radius H, cm.
	UPROPERTY(Config, EditAnywhere)
	float FluidRadius = 1.2f;
	UPROPERTY(Config, EditAnywhere)
	int32 FluidIterations = 3;
	UPROPERTY(Config, EditAnywhere)
	int32 FluidGridCells = 131072;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxEmitPerStep = 2048;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxSettleEventsPerFrame = 1024;
	UPROPERTY(Config, EditAnywhere)
	float KillPlaneZ = -100000.f;
	UPROPERTY(Config, EditAnywhere)
	float DefaultKillDistance = 1500.f;
	UPROPERTY(Config, EditAnywhere)
	float FluidMaxSpeed = 2500.f;
	UPROPERTY(Config, EditAnywhere)
	float SCorrK = 0.05f;
	UPROPERTY(Config, EditAnywhere)
	float SCorrN = 4.f;
	// A fraction of H.
	UPROPERTY(Config, EditAnywhere)
	float SCorrDq = 0.2f;
	// One per EKavriPBDFluidType, indexed by its value.
	UPROPERTY(Config, EditAnywhere)
	TArray<FKavriPBDFluidMaterial> FluidMaterials;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxFleshParticles = 65536;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxClusters = 8192;
	UPROPERTY(Config, EditAnywhere)
	int32 FleshIterations = 3;
	UPROPERTY(Config, EditAnywhere)
	int32 FleshIterationsReduced = 1;
	UPROPERTY(Config, EditAnywhere)
	int32 FleshGridCells = 65536;
	UPROPERTY(Config, EditAnywhere)
	float FleshCellSize = 3.f;
	UPROPERTY(Config, EditAnywhere)
	float FleshDamping = 3.f;
	UPROPERTY(Config, EditAnywhere)
	float FleshSleepSpeed = 0.3f;
	UPROPERTY(Config, EditAnywhere)
	float ContactRestFilter = 1.3f;
	UPROPERTY(Config, EditAnywhere)
	float FleshGravityScale = 1.f;
	UPROPERTY(Config, EditAnywhere)
	float LOD1Distance = 1500.f;
	UPROPERTY(Config, EditAnywhere)
	float LOD2Distance = 4000.f;
	UPROPERTY(Config, EditAnywhere)
	float LOD3Distance = 10000.f;
	UPROPERTY(Config, EditAnywhere)
	bool bUseVisibilityForLOD = true;
	UPROPERTY(Config, EditAnywhere)
	bool bGlobalDistanceFieldCollision = true;
	UPROPERTY(Config, EditAnywhere)
	float GlobalDistanceFieldBias = 1.f;
	UPROPERTY(Config, EditAnywhere)
	float GlobalDistanceFieldFriction = 0.3f;
	UPROPERTY(Config, EditAnywhere)
	float NeighbourCharacterDistance = 300.f;
	UPROPERTY(Config, EditAnywhere)
	bool bSpawnStainDecals = false;
	// Receives the vector parameter "FluidColor".
	UPROPERTY(Config, EditAnywhere)
	TSoftObjectPtr<UMaterialInterface> StainDecalMaterial;
	UPROPERTY(Config, EditAnywhere)
	float StainDecalSize = 6.f;
	UPROPERTY(Config, EditAnywhere)
	float StainDecalLifetime = 60.f;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxStainDecals = 512;
	UPROPERTY(Config, EditAnywhere)
	bool bScreenSpaceFluid = false;
	UPROPERTY(Config, EditAnywhere)
	int32 ScreenSpaceBlurIterations = 3;
	UPROPERTY(Config, EditAnywhere)
	float ScreenSpaceRadiusScale = 1.6f;
};

// A pool or grid size: the count clamped to 1024 to 1048576, then the next power of two.
int32 RoundPoolSize(int32 Count);

// The settings' material of a fluid type, or the built-in default material for a type the list does not reach.
const FKavriPBDFluidMaterial& GetFluidMaterial(const UKavriPBDSettings& Settings, uint8 Type);
