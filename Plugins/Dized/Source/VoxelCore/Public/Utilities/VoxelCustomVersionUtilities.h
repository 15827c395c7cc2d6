#pragma once

#include "CoreTypes.h"

class FArchive;

// Declares the custom versions of voxel data on an archive. Installed once during static
// initialisation, before anything is serialized, by the module that owns those versions.
extern void (*GVoxelUsingCustomVersionHook)(FArchive& Ar);

namespace FVoxelUtilities
{
	// Called by kit serialization code before it reads or writes versioned data.
	void UsingVoxelCustomVersion(FArchive& Ar);
}
