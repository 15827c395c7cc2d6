#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"

class AVoxelSculptHeight;
class FVoxelBulkLoader;
class FVoxelHeightModifierRuntime;
class FVoxelHeightSculptPreviousHeights;
struct FVoxelSculptHeightData;

// Where one edit of a height sculpt lands: sculpt cells to world, the actor's height scale and
// offset, and the heights under the sculpt. Built on the game thread, read on worker tasks.
struct FVoxelHeightSculptApplyContext
{
	FTransform2d CellToWorld;
	float HeightScale = 1.f;
	float HeightOffset = 0.f;
	bool bRelative = false;
	TSharedPtr<FVoxelHeightSculptPreviousHeights> PreviousHeights;
	float Precision = 0.f;
	bool bValid = false;
};

namespace FVoxelHeightSculptUtilities
{
	// Not valid without a world, a stack layer, or a height scale or XY scale of zero.
	FVoxelHeightSculptApplyContext MakeApplyContext(AVoxelSculptHeight& Actor);

	// The new root; the unchanged root when the edit range does not fit 32-bit cell counts.
	TVoxelFuture<FVoxelBulkData> ApplyModifierToData(
		const TSharedRef<const FVoxelSculptHeightData>& Root,
		const TSharedRef<FVoxelBulkLoader>& Loader,
		const FVoxelHeightSculptApplyContext& Context,
		const FVoxelBulkHash& RootHash,
		const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime);
}
