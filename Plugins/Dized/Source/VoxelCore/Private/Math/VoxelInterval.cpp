/*
 * Defines the widest intervals; the integer ones stay 1024 inside the int32 limits, and the
 * inverted one starts above its end.
 */
#include "Math/VoxelInterval.h"

const FVoxelInterval FVoxelInterval::Infinite = FVoxelInterval(-1e30, 1e30);
const FVoxelIntInterval FVoxelIntInterval::Infinite = FVoxelIntInterval(MIN_int32 + 1024, MAX_int32 - 1024);
const FVoxelIntInterval FVoxelIntInterval::InvertedInfinite = FVoxelIntInterval(MAX_int32 - 1024, MIN_int32 + 1024);
