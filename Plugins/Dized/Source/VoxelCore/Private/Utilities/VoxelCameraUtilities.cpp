/*
 * Reports the first player's camera for a game world and remembers the last view per world. While
 * GVoxelFreezeCamera is set, GetCameraView returns the remembered view instead of the live one.
 * GetCameraPosition goes through it and so also records, whereas GetRecordedCameraPosition only
 * reads what an earlier call stored.
 */
#include "Utilities/VoxelCameraUtilities.h"

#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Objects/VoxelObjectPtr.h"

namespace
{
	struct FFrozenCamera
	{
		FVoxelObjectPtr World;
		FVector Location = FVector::ZeroVector;
		FRotator Rotation = FRotator::ZeroRotator;
		float FOV = 0.f;
	};
	// Game thread only.
	TArray<FFrozenCamera> GFrozenCameras;

	// The pointer is valid only until GFrozenCameras is next added to or pruned.
	FFrozenCamera* FindFrozenCamera(const FVoxelObjectPtr& World)
	{
		for (FFrozenCamera& Camera : GFrozenCameras)
		{
			if (Camera.World == World)
			{
				return &Camera;
			}
		}
		return nullptr;
	}
}

// On false the outputs are left untouched. A camera manager is required even while frozen.
bool FVoxelUtilities::GetCameraView(const UWorld* World, FVector& OutLocation, FRotator& OutRotation, float& OutFOV)
{
	check(IsInGameThread());
	if (!World || World->GetNetMode() == NM_DedicatedServer || !World->IsGameWorld())
	{
		return false;
	}
	const TArray<APlayerController*>& Players = World->GetPlayerControllers();
	const APlayerCameraManager* CameraManager = Players.Num() > 0 && Players[0] ? Players[0]->PlayerCameraManager : nullptr;
	if (!CameraManager)
	{
		return false;
	}

	// Drops entries of worlds that are gone, but only once 17 have piled up. It runs before the
	// lookup because removal moves entries and would invalidate the pointer.
	if (GFrozenCameras.Num() >= 17)
	{
		GFrozenCameras.RemoveAll([](const FFrozenCamera& Camera) { return !Camera.World.IsValid(); });
	}

	const FVoxelObjectPtr WorldPtr(World);
	FFrozenCamera* Recorded = FindFrozenCamera(WorldPtr);
	// If the camera is frozen before this world has an entry, the call falls through and records
	// the live view, which later calls then keep returning.
	if (GVoxelFreezeCamera.load(std::memory_order_relaxed) && Recorded)
	{
		OutLocation = Recorded->Location;
		OutRotation = Recorded->Rotation;
		OutFOV = Recorded->FOV;
		return true;
	}
	if (!Recorded)
	{
		Recorded = &GFrozenCameras.AddDefaulted_GetRef();
		Recorded->World = WorldPtr;
	}
	Recorded->Location = CameraManager->GetCameraLocation();
	Recorded->Rotation = CameraManager->GetCameraRotation();
	Recorded->FOV = CameraManager->GetFOVAngle();
	OutLocation = Recorded->Location;
	OutRotation = Recorded->Rotation;
	OutFOV = Recorded->FOV;
	return true;
}

TOptional<FVector> FVoxelUtilities::GetCameraPosition(const UWorld* World)
{
	FVector Location;
	FRotator Rotation;
	float FOV = 0.f;
	if (!GetCameraView(World, Location, Rotation, FOV))
	{
		return {};
	}
	return Location;
}

TOptional<FVector> FVoxelUtilities::GetRecordedCameraPosition(const UWorld* World)
{
	check(IsInGameThread());
	if (!World)
	{
		return {};
	}
	if (const FFrozenCamera* Recorded = FindFrozenCamera(FVoxelObjectPtr(World)))
	{
		return Recorded->Location;
	}
	return {};
}
