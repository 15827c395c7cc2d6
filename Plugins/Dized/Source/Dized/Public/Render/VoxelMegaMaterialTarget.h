#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "VoxelMegaMaterialTarget.generated.h"

// The render paths a mega-material provides a material for (non-Nanite, the Nanite forms, Lumen);
// each has its own in the generated data.
UENUM(BlueprintType)
enum class EVoxelMegaMaterialTarget : uint8
{
	NonNanite = 0,
	NaniteWPO = 1,
	NaniteDisplacement = 2,
	NaniteMaterialSelection = 3,
	Lumen = 4,
	Max = 5 UMETA(Hidden),
};
