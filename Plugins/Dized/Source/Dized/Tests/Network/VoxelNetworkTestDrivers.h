#pragma once

#include "CoreMinimal.h"
#include "Engine/NetDriver.h"
#include "VoxelNetworkTestDrivers.generated.h"

// A driver class the engine flags as deprecated: it gets no channel definitions added.
UCLASS(Deprecated)
class UVoxelTestDeprecatedNetDriver : public UNetDriver
{
	GENERATED_BODY()
};
