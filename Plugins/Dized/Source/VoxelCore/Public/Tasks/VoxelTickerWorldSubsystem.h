#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "VoxelTickerWorldSubsystem.generated.h"

// Ticks the voxel tickers from a played world: each tick of such a world broadcasts GVoxelOnTick,
// which ticks every voxel ticker again. Game thread.
UCLASS()
class UVoxelTickerWorldSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	void Tick(float DeltaTime) override;
};
