#pragma once

#include "CoreMinimal.h"

class UWorld;

// Where the player's camera of a game world is, for views that place themselves at it (invokers,
// levels of detail). While "voxel.FreezeCamera" is true each world reports the camera it last
// reported before the variable was set; a world first seen while it is set reports its live camera
// once and is frozen from then on.
//
// 	if (const TOptional<FVector> Camera = FVoxelUtilities::GetCameraPosition(World)) { ... }
//
// Game thread only. Fails for a null world, a dedicated server, a world that is not a game world,
// or one without a player camera.
namespace FVoxelUtilities
{
	bool GetCameraView(const UWorld* World, FVector& OutLocation, FRotator& OutRotation, float& OutFOV);
	TOptional<FVector> GetCameraPosition(const UWorld* World);

	// The camera this world reported last, frozen or not; unset when it never reported one.
	TOptional<FVector> GetRecordedCameraPosition(const UWorld* World);
}
