/*
 * Passes an archive to an installable hook; while none is set the call does nothing.
 */
#include "Utilities/VoxelCustomVersionUtilities.h"

void (*GVoxelUsingCustomVersionHook)(FArchive& Ar) = nullptr;

void FVoxelUtilities::UsingVoxelCustomVersion(FArchive& Ar)
{
	if (GVoxelUsingCustomVersionHook)
	{
		GVoxelUsingCustomVersionHook(Ar);
	}
}
