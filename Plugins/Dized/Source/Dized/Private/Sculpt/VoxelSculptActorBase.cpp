/*
 * Passes a modifier on to the given sculpt actor and returns the future of that edit. A null actor
 * is reported as an error and gives an empty future. The volume overload goes through the actor's
 * SculptDataOwner, the height overload through the actor itself.
 */
#include "Sculpt/VoxelSculptActorBase.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Messages/VoxelMessage.h"

FVoxelFuture AVoxelSculptActorBase::ApplyModifier(AVoxelSculptVolume* SculptActor, const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is invalid"));
		return {};
	}
	// Only the class default object has no owner.
	if (!SculptActor->SculptDataOwner)
	{
		return {};
	}
	return SculptActor->SculptDataOwner->ApplyModifier(Modifier);
}

FVoxelFuture AVoxelSculptActorBase::ApplyModifier(AVoxelSculptHeight* SculptActor, const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is invalid"));
		return {};
	}
	return SculptActor->ApplyModifier(Modifier);
}
