#pragma once

// The world box a volume flatten edit may change: the two cylinders of Radius along the flatten's
// normal, one of Height below Center (what Additive fills) and one of Height above it (what
// Subtractive carves), whatever the normal's direction.
//
//     const FVoxelBox Bounds = FVoxelSculptFlattenBounds::Get(Center, Normal, Radius, Height);
//
// Pure double arithmetic, any thread: every peer of a replicated sculpt gets the same box from the
// same modifier. A normal too short to have a direction stands for +Z, as the flatten shape does.

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"

namespace FVoxelSculptFlattenBounds
{
	// Encloses the segment Center -+ |Height| * N widened by Radius across N: per axis
	// |N.i| * |Height| + Radius * sqrt(1 - N.i^2). The rounded rim lies inside the cylinders.
	FVoxelBox Get(const FVector& Center, const FVector& Normal, float Radius, float Height);
}
