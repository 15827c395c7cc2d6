#pragma once

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"

// Roots written in the old layout (version 2 or below): tile maps of heights, surface tiles and
// metadata keyed by near key, or raw heights per near key, converted into near, mid and far
// chunks with precision 0. Relative heights follow the root's LegacyRelativeHeights.
//
//     Ar.Seek(Start);   // the old layout begins with the int32 that told it apart
//     FVoxelSculptHeightLegacyRoot::Read(Ar, Root);
//
// Refuses (archive error, no far chunks) counts the input cannot hold, keys whose cells
// overflow, surface positions past a palette and metadata values that are not 256 of their
// channel's type.
struct FVoxelSculptHeightLegacyRoot
{
	static bool Read(FArchive& Ar, FVoxelSculptHeightData& Data);
};
