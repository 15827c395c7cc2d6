#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/Height/VoxelSculptHeight.h"

bool FVoxelHeightSculptSave::Serialize(FArchive& Ar)
{
	return true;
}

TVoxelFuture<FVoxelHeightSculptSave> FVoxelHeightSculptUtilities::GetSave(AVoxelSculptHeight& Actor, const bool bCompress)
{
	return MakeShared<FVoxelHeightSculptSave>();
}

FVoxelFuture FVoxelHeightSculptUtilities::LoadFromSave(AVoxelSculptHeight& Actor, const FVoxelHeightSculptSave& Save)
{
	return {};
}
