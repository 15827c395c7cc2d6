/*
 * Broadcasts GVoxelOnTick on each subsystem tick while the world is in play, not before play
 * begins or during teardown.
 */
#include "Tasks/VoxelTickerWorldSubsystem.h"

#include "Engine/World.h"
#include "Startup/VoxelCoreGlobals.h"

void UVoxelTickerWorldSubsystem::Tick(float DeltaTime)
{
	const UWorld* World = GetWorld();
	if (!World || !World->HasBegunPlay() || World->IsTearingDown())
	{
		return;
	}
	GVoxelOnTick.Broadcast();
}
