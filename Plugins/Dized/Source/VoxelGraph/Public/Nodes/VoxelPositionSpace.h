#pragma once

#include "CoreMinimal.h"
#include "VoxelPositionSpace.generated.h"

// The space a position is given in: the graph's local space or the world's.
// Chosen on the nodes that take a position.

UENUM()
enum class EVoxelPositionSpace : uint8
{
	LocalSpace,
	WorldSpace,
};
