#include "Sculpt/Height/VoxelHeightSculptApplyContext.h"
#include "Sculpt/Height/VoxelSculptHeight.h"

FVoxelHeightSculptApplyContext FVoxelHeightSculptUtilities::MakeApplyContext(AVoxelSculptHeight& Actor)
{
	return {};
}

TVoxelFuture<FVoxelBulkData> FVoxelHeightSculptUtilities::ApplyModifierToData(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelHeightSculptApplyContext& Context,
	const FVoxelBulkHash& RootHash,
	const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime)
{
	return {};
}
