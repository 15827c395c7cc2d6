#pragma once

// A layered material: materials picked by slope range, blended with a falloff at each end of
// the range. An asset edited in the details panel.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "VoxelLayeredMaterial.generated.h"

class UMaterialInterface;

// One material of a layered material and the slope range, in degrees, it covers.
USTRUCT(BlueprintType)
struct FVoxelLayeredMaterialLayer
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UMaterialInterface> Material;

	UPROPERTY(EditAnywhere, Category = "Config")
	float MinAngle = 0.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	float MinFalloff = 0.1f;

	UPROPERTY(EditAnywhere, Category = "Config")
	float MaxAngle = 180.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	float MaxFalloff = 0.1f;
};

// Materials stacked by slope, for authoring surface types; the runtime does not read it.
UCLASS(BlueprintType)
class UVoxelLayeredMaterial : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FVoxelLayeredMaterialLayer> Layers = {FVoxelLayeredMaterialLayer()};
};
