#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Sculpt/Height/VoxelEmptyBulkLoader.h"

FVoxelSculptHeightRuntime::FVoxelSculptHeightRuntime(const AVoxelSculptHeight& InActor)
	: Actor(&InActor)
{
}

void FVoxelSculptHeightRuntime::SetData(const FVoxelBulkPtr& NewData)
{
	Data = NewData;
}

FVoxelSculptHeightLocalRuntime::FVoxelSculptHeightLocalRuntime(const AVoxelSculptHeight& InActor)
	: FVoxelSculptHeightRuntime(InActor)
	, Loader(MakeShared<FVoxelEmptyBulkLoader>())
{
}

TSharedRef<FVoxelBulkLoader> FVoxelSculptHeightLocalRuntime::GetBulkLoader() const
{
	return Loader;
}

void FVoxelSculptHeightLocalRuntime::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
}

FVoxelFuture FVoxelSculptHeightLocalRuntime::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	return {};
}

TSharedPtr<FVoxelSculptHeightLocalRuntime> FVoxelSculptHeightLocalRuntime::GetLocal()
{
	return StaticCastSharedRef<FVoxelSculptHeightLocalRuntime>(AsShared());
}

void FVoxelSculptHeightLocalRuntime::BindAsset(UVoxelSculptHeightAsset* NewAsset)
{
}

bool FVoxelSculptHeightLocalRuntime::Step()
{
	return false;
}
