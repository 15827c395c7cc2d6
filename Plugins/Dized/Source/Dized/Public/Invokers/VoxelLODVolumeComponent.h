#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Invokers/VoxelLODQuality.h"
#include "VoxelLODVolumeComponent.generated.h"

// Marks a sphere or a box in which the render side keeps at least MinLOD's detail, and whose
// outline it draws. It collides with nothing.
UCLASS(Config = Engine)
class UVoxelLODVolumeComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEnabled = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 MinLOD = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EVoxelLODInvokerType Type = EVoxelLODInvokerType::Sphere;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float SphereRadius = 1000.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector BoxExtent = FVector(1000.0, 1000.0, 1000.0);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel", AdvancedDisplay)
	float PositionPrecision = 100.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel", AdvancedDisplay)
	float RotationPrecision = 1.0f;

	UPROPERTY(EditAnywhere, Category = "Voxel", AdvancedDisplay)
	FColor ShapeColor = FColor(223, 149, 157, 255);

	UPROPERTY(EditAnywhere, Category = "Voxel", AdvancedDisplay)
	bool bDrawOnlyIfSelected = false;

	UPROPERTY(EditAnywhere, Category = "Voxel", AdvancedDisplay)
	float LineThickness = 0.0f;

	UVoxelLODVolumeComponent();

	// Declares the voxel custom versions, so that saved components load with later versions.
	void Serialize(FArchive& Ar) override;

	// Registration adds the component to its world's render invokers; unregistration removes it.
	void OnRegister() override;
	void OnUnregister() override;

	// The outline's debug proxy (FVoxelLODVolumeSceneProxy).
	FPrimitiveSceneProxy* CreateSceneProxy() override;

	// A box of SphereRadius or BoxExtent half size around the component, under its transform.
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};
