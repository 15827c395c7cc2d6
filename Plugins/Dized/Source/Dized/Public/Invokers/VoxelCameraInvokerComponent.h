#pragma once

// A component that tells the render side where to refine the terrain; place it on a camera or pawn.
// Registration and unregistration run on the game thread.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "VoxelCameraInvokerComponent.generated.h"

// Marks a position around which the render side refines the terrain. It collides with nothing.
UCLASS(Config = Engine)
class UVoxelCameraInvokerComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEnabled = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel", AdvancedDisplay)
	float PositionPrecision = 100.0f;

	UVoxelCameraInvokerComponent();

	// Declares the voxel custom versions, so that saved components load with later versions.
	void Serialize(FArchive& Ar) override;

	// Registration adds the component to its world's render invokers; unregistration removes it.
	void OnRegister() override;
	void OnUnregister() override;
};
