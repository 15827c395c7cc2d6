#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelSculptActorBase.generated.h"

class AVoxelSculptHeight;
class AVoxelSculptVolume;
struct FVoxelHeightModifier;
struct FVoxelVolumeModifier;

// The base of the actors that carry sculpt data. ClearCache drops what the actor keeps only to
// speed up its next edit; the data are never touched. ApplyModifier hands one edit to the actor's
// data owner:
//
//     AVoxelSculptActorBase::ApplyModifier(Sculpt, Sphere).Then(EVoxelTaskThread::GameThread, [] { /* shown */ });
//
// A null actor reports "SculptActor is invalid" and gives an empty (complete) future; a modifier
// that makes no runtime gives one too. Game thread only.
UCLASS(Abstract)
class AVoxelSculptActorBase : public AActor
{
	GENERATED_BODY()

public:
	virtual void ClearCache()
	{
	}

	static FVoxelFuture ApplyModifier(AVoxelSculptVolume* SculptActor, const TSharedRef<const FVoxelVolumeModifier>& Modifier);
	static FVoxelFuture ApplyModifier(AVoxelSculptHeight* SculptActor, const TSharedRef<const FVoxelHeightModifier>& Modifier);
};
