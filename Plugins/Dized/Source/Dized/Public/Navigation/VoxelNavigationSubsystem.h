#pragma once

#include "CoreMinimal.h"
#include "World/VoxelSubsystem.h"
#include "VoxelNavigationSubsystem.generated.h"

// The per-state navigation. Navigation chunks are not built yet: it stays idle.
USTRUCT()
struct FVoxelNavigationSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()
};
