#pragma once

#include "CoreMinimal.h"
#include "VoxelPositionSpace.generated.h"

// The space a position is given in.

UENUM()
enum class EVoxelPositionSpace : uint8
{
	LocalSpace,
	WorldSpace,
};
