#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"
#include "Math/VoxelBox2D.h"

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

// Loads the chunks of the near keys in [MinNearKey, MaxNearKey) and applies the modifier to them:
// set by the modifier application code. Without it an edit leaves the root unchanged.
extern TVoxelFuture<FVoxelBulkData> (*GVoxelHeightSculptApplyInRange)(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelHeightSculptApplyContext& Context,
	const FVoxelBulkHash& RootHash,
	const FIntPoint& MinNearKey,
	const FIntPoint& MaxNearKey,
	const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime);

namespace FVoxelHeightSculptUtilities
{
	// Sculpt cells touched by an edit of WorldBounds, in whole tiles plus one tile on each side;
	// false when the range does not fit 32-bit cell counts.
	bool GetEditNearKeys(const FVoxelHeightSculptApplyContext& Context, const FVoxelBox2D& WorldBounds, FIntPoint& OutMinNearKey, FIntPoint& OutMaxNearKey);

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
