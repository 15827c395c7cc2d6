#pragma once

#include "CoreMinimal.h"
#include "World/VoxelSubsystem.h"
#include "VoxelInvokerCollisionSubsystem.generated.h"

// The per-state collision around invokers. Collision chunks are not built yet: it stays idle.
USTRUCT()
struct FVoxelInvokerCollisionSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()
};
