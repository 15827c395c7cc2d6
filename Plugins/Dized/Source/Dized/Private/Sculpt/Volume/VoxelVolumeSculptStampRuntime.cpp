// Placeholder bodies until the stamp runtime lands: a sculpt stamp takes part in no query.
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Serialization/VoxelBulkLoader.h"

bool FVoxelVolumeSculptStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	return false;
}

bool FVoxelVolumeSculptStampRuntime::InitializeFrom(const FVoxelObjectPtr& InActor, const TSharedPtr<FVoxelDependency>& InDependency, const TSharedPtr<FVoxelBulkLoader>& InLoader, const FVoxelBulkPtr& Root)
{
	return false;
}

FVoxelBox FVoxelVolumeSculptStampRuntime::GetLocalBounds() const
{
	return FVoxelBox();
}

bool FVoxelVolumeSculptStampRuntime::IsInfinite() const
{
	return false;
}

bool FVoxelVolumeSculptStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
{
	return false;
}

void FVoxelVolumeSculptStampRuntime::AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const
{
}

void FVoxelVolumeSculptStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
{
}
