/*
 * Works out which height layer, in which layer stack, a height sculpt stamp edits. The lookup
 * reports an error and yields an unset result when the stamp's settings do not name a usable pair.
 */
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"

// Callers must test the returned optional: it is unset on failure, and the message has then
// already been reported here.
TOptional<FVoxelWeakStackLayer> FVoxelHeightSculptStamp::FindStackLayer(const UObject* WorldContext) const
{
	// Tested before the stack so that a stamp with no layer gets its own message and the Contains
	// lookup never runs with a null layer.
	if (!Layer)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: Stamp has no layer assigned"));
		return {};
	}
	// A null StackOverride stops at the first operand and ends in the same error as a stack whose
	// HeightLayers lacks this layer.
	if (StackOverride && StackOverride->HeightLayers.Contains(Layer))
	{
		return FVoxelWeakStackLayer(EVoxelLayerType::Height, StackOverride.Get(), Layer.Get());
	}
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: Failed to find a matching layer in StackOverride."));
	return {};
}

FVoxelHeightSculptStamp::FVoxelHeightSculptStamp()
{
}

bool FVoxelHeightSculptStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	return false;
}

FVoxelBox FVoxelHeightSculptStampRuntime::GetLocalBounds() const
{
	return {};
}

bool FVoxelHeightSculptStampRuntime::IsInfinite() const
{
	return false;
}

bool FVoxelHeightSculptStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
{
	return false;
}

bool FVoxelHeightSculptStampRuntime::HasQueryDependencies() const
{
	return false;
}

void FVoxelHeightSculptStampRuntime::AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const
{
}

void FVoxelHeightSculptStampRuntime::ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const
{
}

bool FVoxelHeightSculptStampRuntime::InitializeFrom(const FVoxelObjectPtr& InOwner, const TSharedPtr<FVoxelDependency>& InDependency, const TSharedPtr<FVoxelBulkLoader>& InLoader, const FVoxelBulkPtr& Root)
{
	return false;
}

FVoxelBox2D FVoxelHeightSculptStampRuntime::GetCellBounds(const FVoxelBox2D& WorldBounds, const FVoxelHeightTransform& Transform) const
{
	return {};
}
