#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"

AVoxelSculptHeight::AVoxelSculptHeight()
{
}

FVoxelFuture AVoxelSculptHeight::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	return {};
}

void AVoxelSculptHeight::PostInitProperties()
{
	Super::PostInitProperties();
}

void AVoxelSculptHeight::BeginDestroy()
{
	Super::BeginDestroy();
}

void AVoxelSculptHeight::BeginPlay()
{
	Super::BeginPlay();
}

void AVoxelSculptHeight::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
}

void AVoxelSculptHeight::Destroyed()
{
	Super::Destroyed();
}

void AVoxelSculptHeight::ClearCache()
{
	PreviousChunkCache.Reset();
}
