#pragma once

// The modes both sculpt kinds' modifiers take: whether a level edit may raise, lower or both, and
// whether a sculpt or paint edit adds or removes.

#include "CoreMinimal.h"
#include "VoxelSculptModes.generated.h"

UENUM(BlueprintType)
enum class EVoxelLevelToolType : uint8
{
	Additive,
	Subtractive,
	Both
};

UENUM(BlueprintType)
enum class EVoxelSculptMode : uint8
{
	Add,
	Remove
};
