#pragma once

// The world box a volume flatten edit may change: the two rounded cylinders of Radius along the
// flatten's normal, one of Height below Center (what Additive fills) and one of Height above it
// (what Subtractive carves), whatever the normal's direction, height or falloff.
//
//     const FVoxelBox Bounds = FVoxelSculptFlattenBounds::Get(Center, Normal, Radius, Height, Falloff);
//
// Pure double arithmetic, any thread: the flatten runtime takes its bounds from here, so every
// peer of a replicated sculpt edits the same chunks for the same modifier. A normal too short to
// have a direction stands for +Z, as the flatten shape does.

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"

namespace FVoxelSculptFlattenBounds
{
	// Encloses the segment Center -+ Along * N widened by Across perpendicular to N, per axis
	// |N.i| * Along + Across * sqrt(1 - N.i^2), where Along is |Height| plus the rim and Across
	// the larger of Radius and the straight side plus the rim (the rim is Radius * Falloff; any
	// falloff, even outside [0, 1], keeps the shape inside).
	FVoxelBox Get(const FVector& Center, const FVector& Normal, float Radius, float Height, float Falloff = 0.f);
}
