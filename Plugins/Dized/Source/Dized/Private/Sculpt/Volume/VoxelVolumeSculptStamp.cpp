/*
 * Gives sculpt stamps their default blend mode, fills new stamp refs with a default stamp and
 * matches runtimes to the actor they were built from.
 */
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"

FVoxelVolumeSculptStamp::FVoxelVolumeSculptStamp()
{
	BlendMode = EVoxelVolumeBlendMode::Override;
}

bool FVoxelVolumeSculptStampRuntime::IsRuntimeOfActor(const FVoxelObjectPtr& Actor, const FVoxelStampRuntime& Runtime)
{
	// This check must precede the static_cast, because the reference can be to a runtime of
	// another stamp type.
	if (!Runtime.GetStruct()->IsChildOf(StaticStruct()))
	{
		return false;
	}
	const FVoxelVolumeSculptStampRuntime& SculptRuntime = static_cast<const FVoxelVolumeSculptStampRuntime&>(Runtime);
	return SculptRuntime.Data.IsValid() && SculptRuntime.SculptActor == Actor;
}

FVoxelVolumeSculptStampRef::FVoxelVolumeSculptStampRef()
{
	Holder = FVoxelStampRef(FVoxelVolumeSculptStamp()).Holder;
}

FVoxelVolumeSculptInstancedStampRef::FVoxelVolumeSculptInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelVolumeSculptStamp()).Holder;
}

FVoxelVolumeSculptStamp* FVoxelVolumeSculptStampRef::GetSculptStamp() const
{
	return GetStamp<FVoxelVolumeSculptStamp>();
}
