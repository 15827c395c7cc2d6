#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Tasks/VoxelSpinLock.h"
#include "VoxelSubsystem.generated.h"

class FReferenceCollector;
class FVoxelDependencyCollector;
class FVoxelDependencyTracker;
class FVoxelInvalidationQueue;
class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelState;
class FVoxelTaskContext;
class FVoxelWorldRuntime;
struct FVoxelWorldConfig;

// Every structure derived from FVoxelSubsystem is one per-state subsystem: each state makes one
// instance of each, computes them in the background and renders them on the game thread.
//
//     USTRUCT()
//     struct FMySubsystem : public FVoxelSubsystem
//     {
//         GENERATED_VOXEL_SUBSYSTEM_BODY()
//         void Compute() override { Dized::AsyncTask(EVoxelTaskThread::Background, [] {...}); }
//     };
//
// Compute runs on a worker with the state's task context current; everything it starts must be
// dispatched on that context, which is how the state knows when it is complete. LoadFromPrevious,
// Initialize and Render run on the game thread.
#define GENERATED_VOXEL_SUBSYSTEM_BODY(...) \
	BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_VOXEL_SUBSYSTEM_BODY) \
public: \
	virtual UScriptStruct* GetStruct() const override { return StaticStruct(); }

// An object whose engine references a subsystem reports to the garbage collector while it lives.
class IVoxelSubsystemReferencer
{
public:
	virtual ~IVoxelSubsystemReferencer() = default;
	virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
};

USTRUCT()
struct FVoxelSubsystem : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// The owning state; set before any of the hooks below is called, cleared when the state dies.
	FVoxelState* State = nullptr;
	// Set once a newer state took this instance's work over.
	bool bLoadedIntoNextState = false;

	virtual FString Internal_GetMacroName() const override;

	// False for subsystems that only make sense when something is rendered.
	virtual bool IsNeededWithoutRendering() const
	{
		return true;
	}
	// Previous is the previous state's instance of the same structure.
	virtual void LoadFromPrevious(FVoxelSubsystem& Previous)
	{
	}
	virtual void Initialize()
	{
	}
	virtual void Compute()
	{
	}
	virtual void Render(FVoxelWorldRuntime& Runtime)
	{
	}
	// The structure's own references, then every live referencer's; dead referencers are dropped.
	virtual void AddReferencedObjects(FReferenceCollector& Collector);

	const FVoxelWorldConfig& GetConfig() const;
	const TSharedRef<const FVoxelLayers>& GetLayers() const;
	const TSharedRef<const FVoxelSurfaceTypeTable>& GetSurfaceTypeTable() const;
	FVoxelTaskContext& GetTaskContext() const;
	FVoxelInvalidationQueue& GetInvalidationQueue() const;

	// A tracker of what Collector read, invalidating the state chain when any of it changes
	// (at once when a change recorded since the state began already matches).
	TSharedRef<FVoxelDependencyTracker> CreateDependencyTracker(FVoxelDependencyCollector& Collector) const;

	void AddReferencer(const TWeakPtr<IVoxelSubsystemReferencer>& Referencer);

private:
	FVoxelSpinLock ReferencersLock;
	TArray<TWeakPtr<IVoxelSubsystemReferencer>> Referencers;

	friend class FVoxelState;
};
