#include "Sculpt/Height/VoxelHeightSculptApply.h"

TVoxelFuture<FVoxelHeightSculptLoadedChunks> FVoxelHeightSculptApply::LoadChunks(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FIntPoint& RangeMin,
	const FIntPoint& RangeMax,
	const FVoxelBulkHash& RootHash)
{
	return TVoxelFuture<FVoxelHeightSculptLoadedChunks>(MakeShared<FVoxelHeightSculptLoadedChunks>());
}

TSharedRef<FVoxelHeightSculptApplyState> FVoxelHeightSculptApply::MakeState(
	const FVoxelHeightSculptLoadedChunks& Loaded,
	const FIntPoint& RangeMin,
	const FIntPoint& RangeMax,
	const FVoxelHeightSculptApplyContext& Context)
{
	return MakeShared<FVoxelHeightSculptApplyState>();
}

void FVoxelHeightSculptApply::ApplyModifier(
	FVoxelHeightSculptApplyState& State,
	const FVoxelHeightModifierRuntime& Runtime,
	const FVoxelHeightSculptApplyContext& Context)
{
}
