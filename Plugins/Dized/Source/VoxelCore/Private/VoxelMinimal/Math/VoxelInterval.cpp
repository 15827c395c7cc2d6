/*
 * Defines the unbounded interval constants and hashes intervals by their raw bytes.
 */
#include "VoxelMinimal/Math/VoxelInterval.h"

#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"

#include <cstring>

const FVoxelInterval FVoxelInterval::Infinite = FVoxelInterval(-1e30, 1e30);
// Staying 1024 inside the int32 limits leaves room for small offsets without overflow.
const FVoxelIntInterval FVoxelIntInterval::Infinite = FVoxelIntInterval(MIN_int32 + 1024, MAX_int32 - 1024);
const FVoxelIntInterval FVoxelIntInterval::InvertedInfinite = FVoxelIntInterval(MAX_int32 - 1024, MIN_int32 + 1024);

uint32 GetTypeHash(const FVoxelInterval& Interval)
{
	static_assert(sizeof(FVoxelInterval) == 16);
	return uint32(FVoxelUtilities::MurmurHashBytes(&Interval, sizeof(FVoxelInterval), 0));
}

uint32 GetTypeHash(const FVoxelIntInterval& Interval)
{
	static_assert(sizeof(FVoxelIntInterval) == 8);
	// Both bounds fit in one 64-bit word, so a single-word hash replaces the byte-wise one.
	uint64 Key = 0;
	std::memcpy(&Key, &Interval, sizeof(Key));
	return uint32(FVoxelUtilities::MurmurHash64(Key ^ 0xECAA0261ull));
}
