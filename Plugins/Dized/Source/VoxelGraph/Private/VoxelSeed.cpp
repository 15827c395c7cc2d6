/*
 * Hashes a text seed, so equal texts give equal seeds.
 */
#include "VoxelSeed.h"
#include "Misc/Crc.h"

FVoxelSeed FVoxelExposedSeed::ToSeed() const
{
	return FVoxelSeed(Seed.IsEmpty() ? 0 : static_cast<int32>(FCrc::StrCrc32(*Seed)));
}
