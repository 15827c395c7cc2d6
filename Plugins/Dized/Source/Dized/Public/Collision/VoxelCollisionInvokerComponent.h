#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "VoxelCollisionInvokerComponent.generated.h"

// Marks a sphere in which the voxel terrain must have collision: the invoker collision of every
// voxel world builds the collision chunks the sphere touches. With bWaitForVoxelWorld, the chunk
// under the component is built on the game thread, in the frame's tick, when it is still missing.
// The component itself collides with nothing.
UCLASS()
class UVoxelCollisionInvokerComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEnabled = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Radius = 1000.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bWaitForVoxelWorld = true;

	UVoxelCollisionInvokerComponent();

	// Declares the voxel custom versions; nothing else is saved beyond the properties.
	void Serialize(FArchive& Ar) override;
	// Registration adds the component to its world's collision invokers; unregistration removes it.
	void OnRegister() override;
	void OnUnregister() override;
	// The sphere of Radius around the component, placed by LocalToWorld.
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};
