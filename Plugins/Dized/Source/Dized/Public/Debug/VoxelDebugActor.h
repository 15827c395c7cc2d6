#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Layers/VoxelStackLayer.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelDebugActor.generated.h"

class FVoxelDebugActorState;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UTexture2D;

// Shows what a voxel layer looks like inside a box: a 100-unit cube mesh (scaled by the actor)
// whose material shows the layer's signed distances on the cube's six faces. Each tick, in play
// and in editor viewports, it recomputes the picture in the background when its transform, layer
// or level of detail changed or what it showed was invalidated, one update at a time, and
// uploads it to its texture.
//
//     AVoxelDebugActor* Debug = World->SpawnActor<AVoxelDebugActor>();
//     Debug->Layer = FVoxelStackLayer(Stack, VolumeLayer);   // picked up on the next tick
//
// Game thread. Without the material "/Dized/Debug/VoxelDebugActorMaterial" nothing is shown; the
// next change tries again.
UCLASS(Config = Engine)
class AVoxelDebugActor : public AActor
{
	GENERATED_BODY()

public:
	// Clamped to [0, 25] every tick.
	UPROPERTY(EditAnywhere, Category = "Config")
	int32 LOD = 0;

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelStackLayer Layer;

	AVoxelDebugActor();

	void Serialize(FArchive& Ar) override;
	void Tick(float DeltaSeconds) override;
	bool ShouldTickIfViewportsOnly() const override
	{
		return true;
	}

	UStaticMeshComponent* GetStaticMeshComponent() const
	{
		return StaticMeshComponent;
	}
	UMaterialInstanceDynamic* GetMaterial() const
	{
		return Material;
	}
	UTexture2D* GetTexture() const
	{
		return Texture;
	}
	// The last update, in flight or finished; unset before the first.
	const TOptional<TVoxelFuture<FVoxelDebugActorState>>& GetPendingState() const
	{
		return PendingState;
	}

private:
	UPROPERTY()
	TObjectPtr<UStaticMeshComponent> StaticMeshComponent;

	UPROPERTY()
	TObjectPtr<UMaterialInstanceDynamic> Material;

	UPROPERTY()
	TObjectPtr<UTexture2D> Texture;

	TOptional<TVoxelFuture<FVoxelDebugActorState>> PendingState;

	// Shows the state's picture: completes once the upload ran, or at once when there is nothing
	// to upload to.
	FVoxelFuture Apply(const TSharedRef<FVoxelDebugActorState>& State);
};
