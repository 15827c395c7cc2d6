#include "VoxelTickerWorldSubsystem.h"

#include "Engine/World.h"
#include "VoxelMinimal/VoxelCoreGlobals.h"

void UVoxelTickerWorldSubsystem::Tick(float DeltaTime)
{
	const UWorld* World = GetWorld();
	if (!World || !World->HasBegunPlay() || World->IsTearingDown())
	{
		return;
	}
	GVoxelOnTick.Broadcast();
}
