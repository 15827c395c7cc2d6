#pragma once

#include "CoreMinimal.h"
#include "World/VoxelSubsystem.h"
#include "VoxelScatterSubsystem.generated.h"

// The per-state scatter. Scatter is not built yet: it stays idle.
USTRUCT()
struct FVoxelScatterSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()
};
