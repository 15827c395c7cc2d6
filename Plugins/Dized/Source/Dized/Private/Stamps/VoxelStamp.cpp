/*
 * Fixes up the metadata overrides and draws a random seed only when none is set.
 */
#include "Stamps/VoxelStamp.h"

#include <cstdlib>

void FVoxelStamp::FixupProperties()
{
	MetadataOverrides.FixupValues();

	if (StampSeed.Seed.IsEmpty())
	{
		FVoxelExposedSeed::Randomize(StampSeed, uint32(std::rand()));
	}
}
