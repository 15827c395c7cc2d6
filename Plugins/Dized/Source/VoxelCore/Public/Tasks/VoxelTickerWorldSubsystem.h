#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "VoxelTickerWorldSubsystem.generated.h"

// Each tick of a world being played broadcasts GVoxelOnTick, which ticks every voxel ticker again.
UCLASS()
class UVoxelTickerWorldSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	void Tick(float DeltaTime) override;
};
