#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "World/VoxelSubsystem.h"

#include <atomic>

class FVoxelDebugDrawQueue;
class FVoxelInvalidationQueue;
class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelTaskContext;
class FVoxelWorldRuntime;
struct FVoxelWorldConfig;

// One computation of a voxel world: a configuration and a layers snapshot, with one instance of
// every per-state subsystem, computed in the state's own task context. The runtime makes one,
// polls IsComplete each tick, then renders it:
//
//     const TSharedRef<FVoxelState> State = MakeShared<FVoxelState>(Config, Layers, PreviousState);
//     if (State->UpdateStatus(); State->IsComplete()) { State->Render(Runtime); }
//
// Construction, UpdateStatus, IsComplete and Render run on the game thread. Subsystems' Compute
// runs on workers. Invalidations of what any state of the chain read raise the chain's shared
// counter (from any thread); a state counts as invalidated once the counter moved past the value
// it saw when it was made. A state takes its subsystems' data over from a previous state that is
// complete (the runtime passes its rendered state). Releasing a state cancels its remaining work
// and waits for what runs.
class FVoxelState
{
public:
	const TSharedRef<const FVoxelWorldConfig> Config;
	const TSharedRef<const FVoxelLayers> Layers;
	const TSharedRef<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	const TSharedRef<FVoxelInvalidationQueue> InvalidationQueue;

	// Broadcast by each status update once nothing is pending, until rendered.
	FSimpleMulticastDelegate OnComputed;
	// Broadcast at the end of Render.
	FSimpleMulticastDelegate OnRendered;

	const TSharedRef<std::atomic<int64>> InvalidationCounter;
	const int64 InvalidationCounterAtCreation;
	const bool bHasPreviousState;
	const int32 Index;
	const FName Name;
	const double StartTime;
	const uint64 StartFrame;

	FVoxelState(
		const TSharedRef<const FVoxelWorldConfig>& InConfig,
		const TSharedRef<const FVoxelLayers>& InLayers,
		const TSharedPtr<FVoxelState>& PreviousState);
	~FVoxelState();

	FVoxelState(const FVoxelState&) = delete;
	FVoxelState& operator=(const FVoxelState&) = delete;

	void UpdateStatus();
	// No pending promise and no pending task in the state's context; true once rendered.
	bool IsComplete() const;
	void Render(FVoxelWorldRuntime& Runtime);
	void AddReferencedObjects(FReferenceCollector& Collector);

	bool IsInvalidated() const
	{
		return InvalidationCounter->load() != InvalidationCounterAtCreation;
	}
	bool IsRendered() const
	{
		return bRendered;
	}
	// Only ever grows: 0 at creation, 1 once rendered.
	float GetProgress() const
	{
		return Progress;
	}
	int32 GetMaxPendingTasks() const
	{
		return MaxPendingTasks;
	}
	// Null once rendered.
	FVoxelTaskContext* GetTaskContext() const
	{
		return TaskContext.Get();
	}
	bool IsInitialized() const
	{
		return bInitialized;
	}

	// The instance of that structure; it must exist (use FindSubsystem for render-only ones).
	FVoxelSubsystem& GetSubsystem(const UScriptStruct* Struct) const;
	FVoxelSubsystem* FindSubsystem(const UScriptStruct* Struct) const;
	template <typename T>
	T* FindSubsystem() const
	{
		return static_cast<T*>(FindSubsystem(T::StaticStruct()));
	}
	template <typename T>
	T& GetSubsystem() const
	{
		return static_cast<T&>(GetSubsystem(T::StaticStruct()));
	}
	// Set from creation to Render when "voxel.TraceRegion" was on at creation.
	bool HasTraceRegion() const
	{
		return TraceRegion.IsValid();
	}
	// Keys of the on-screen status line ("Updating ...", replaced by each update) and latency line
	// ("... frames to compute", posted by Render) of a voxel world actor's states.
	static uint64 GetStatusMessageKey(const UObject* VoxelWorld);
	static uint64 GetLatencyMessageKey(const UObject* VoxelWorld);

	// In creation order.
	const TArray<TPair<UScriptStruct*, FVoxelSubsystem*>>& GetSubsystems() const
	{
		return Subsystems;
	}

	// Every structure derived from FVoxelSubsystem, gathered on first use (register subsystems
	// before the first state of the process).
	static const TArray<UScriptStruct*>& GetSubsystemStructs();
	// True when nothing can ever be rendered for the world: a process started with "-nullrhi", a
	// commandlet, a dedicated server.
	static bool ShouldRenderNothing(const UWorld* World);

private:
	// The span from creation to Render, for a profiler; this build's profiler records nothing.
	struct FTraceRegion
	{
		FString Name;
	};
	TUniquePtr<FTraceRegion> TraceRegion;
	TSharedPtr<FVoxelTaskContext> TaskContext;
	TSharedPtr<FVoxelDebugDrawQueue> DebugDrawQueue;
	TArray<TPair<UScriptStruct*, FVoxelSubsystem*>> Subsystems;
	int32 MaxPendingTasks = 0;
	float Progress = 0.0f;
	bool bRendered = false;
	bool bInitialized = false;
};
