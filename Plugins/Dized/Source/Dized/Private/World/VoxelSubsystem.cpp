/*
 * Gives subsystems access to what their owning state holds, and keeps the objects they refer to
 * alive for garbage collection. The accessors go through the State pointer, which the state sets
 * after building the subsystem and clears just before destroying it; they cannot be used in a
 * subsystem's constructor or destructor.
 */
#include "World/VoxelSubsystem.h"

#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "World/VoxelState.h"

FString FVoxelSubsystem::Internal_GetMacroName() const
{
	return TEXT("GENERATED_VOXEL_SUBSYSTEM_BODY");
}

void FVoxelSubsystem::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelUtilities::AddStructReferencedObjects(Collector, GetStruct(), this);

	FVoxelScopeLock ScopeLock(ReferencersLock);
	// The index moves on only past a live entry: RemoveAtSwap puts the last entry into the freed
	// slot, and it has to be looked at too.
	for (int32 Index = 0; Index < Referencers.Num();)
	{
		if (const TSharedPtr<IVoxelSubsystemReferencer> Referencer = Referencers[Index].Pin())
		{
			Referencer->AddReferencedObjects(Collector);
			++Index;
		}
		else
		{
			Referencers.RemoveAtSwap(Index);
		}
	}
}

const FVoxelWorldConfig& FVoxelSubsystem::GetConfig() const
{
	return *State->Config;
}

const TSharedRef<const FVoxelLayers>& FVoxelSubsystem::GetLayers() const
{
	return State->Layers;
}

const TSharedRef<const FVoxelSurfaceTypeTable>& FVoxelSubsystem::GetSurfaceTypeTable() const
{
	return State->SurfaceTypeTable;
}

FVoxelTaskContext& FVoxelSubsystem::GetTaskContext() const
{
	// The context exists from the state's construction until it renders.
	check(State->GetTaskContext());
	return *State->GetTaskContext();
}

FVoxelInvalidationQueue& FVoxelSubsystem::GetInvalidationQueue() const
{
	return *State->InvalidationQueue;
}

TSharedRef<FVoxelDependencyTracker> FVoxelSubsystem::CreateDependencyTracker(FVoxelDependencyCollector& Collector) const
{
	// Weak: once every state of the chain is gone nothing reads the counter.
	const TWeakPtr<std::atomic<int64>> WeakCounter = State->InvalidationCounter;
	// States of a chain share the counter, so invalidating a tracker made for an older state is
	// also seen by the newer one.
	return Collector.Finalize(&State->InvalidationQueue.Get(), [WeakCounter](const FVoxelInvalidationToken&)
	{
		if (const TSharedPtr<std::atomic<int64>> Counter = WeakCounter.Pin())
		{
			Counter->fetch_add(1);
		}
	});
}

void FVoxelSubsystem::AddReferencer(const TWeakPtr<IVoxelSubsystemReferencer>& Referencer)
{
	FVoxelScopeLock ScopeLock(ReferencersLock);
	Referencers.Add(Referencer);
}
