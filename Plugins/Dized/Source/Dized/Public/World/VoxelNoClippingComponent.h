#pragma once

// A component that keeps its owner out of the terrain, moving it to a free spot when a sample finds
// it inside; UVoxelNoClippingComponent below gives the search and the events.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Layers/VoxelStackLayer.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelNoClippingComponent.generated.h"

struct FVoxelFloatBuffer;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FVoxelOnTeleported, FVector, InvalidLocation, FVector, CorrectedLocation, float, DistanceValueFromQuery);

// Keeps its owner (typically a player's pawn) out of the terrain. Each tick it samples Layer at
// its own location in the background, one sample at a time; when a sample comes back inside the
// terrain it looks for a free spot around the owner, on ten rings of 50 to 500 units, up, the four
// sides and the four upward diagonals (never down), teleports the owner's root there and fires
// OnTeleported; when there is none it sets bIsStuck and leaves the owner where it is.
//
//     UVoxelNoClippingComponent* NoClipping = NewObject<UVoxelNoClippingComponent>(Pawn);
//     NoClipping->RegisterComponent();
//     NoClipping->OnTeleported.AddLambda([](FVector From, FVector To, float Distance) {...});
//
// Game thread; the background sample reads only the snapshot and table it was handed. An owner
// without a root component is never searched for nor moved.
UCLASS(ClassGroup = Voxel, meta = (BlueprintSpawnableComponent))
class UVoxelNoClippingComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelStackLayer Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bAutoAdjustPlayer = true;

	UPROPERTY(BlueprintAssignable, Category = "Config")
	FVoxelOnTeleported OnTeleported;

	UPROPERTY(BlueprintReadOnly, Category = "Config")
	bool bIsStuck = false;

	UVoxelNoClippingComponent();
	~UVoxelNoClippingComponent() override;

	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	// The last sample, in flight or done; unset before the first.
	TOptional<TVoxelFuture<FVoxelFloatBuffer>> PendingQuery;

	void StartSample();
	void HandleSample(AActor& Owner, float Distance);
};
