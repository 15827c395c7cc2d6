#pragma once

// Axis and texture channel enumerations shared by nodes and assets. Plain
// enumerations, no behaviour.

#include "CoreMinimal.h"
#include "VoxelAxis.generated.h"

UENUM(BlueprintType)
enum class EVoxelAxis : uint8
{
	X,
	Y,
	Z,
};

UENUM(BlueprintType)
enum class EVoxelTextureChannel : uint8
{
	R,
	G,
	B,
	A,
};
