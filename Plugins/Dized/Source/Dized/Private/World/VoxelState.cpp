/*
 * Computes and shows one generation of a voxel world's data. The constructor creates one instance
 * of each subsystem type, lets it take over data from the previous state, initializes it and
 * dispatches its Compute to background tasks. UpdateStatus reports progress while these run, and
 * Render then drops the task context and hands each subsystem to the runtime. States of one chain
 * share an invalidation counter, so a state can compare its value at creation with the current
 * one. Construction, status updates and rendering belong to the game thread.
 */
#include "World/VoxelState.h"

#include "CoreGlobals.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Serialization/VoxelBulkData.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/Engine.h"
#include "Engine/EngineTypeNames.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Render/VoxelDebugDrawer.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Layers/VoxelLayers.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Startup/DizedDiagnostics.h"
#include "Utilities/VoxelTextUtilities.h"
#include "World/VoxelWorldConfig.h"

#include <atomic>

namespace
{
	// Shared by all worlds of the process and incremented before use, so the first state is number
	// 1.
	std::atomic<int32> GVoxelStateCounter{0};

	// Diagnostics variables belong to the module's registrations; unregistered, they are off.
	bool IsConsoleVariableOn(const TCHAR* Name)
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
		return Variable && Variable->GetInt() != 0;
	}

	// "Editor" outside a game world; a game world's type, then its net mode unless standalone.
	FString DescribeWorld(const UWorld* World)
	{
		if (!World || !World->IsGameWorld())
		{
			return TEXT("Editor");
		}
		FString Description = LexToString(World->WorldType);
		if (World->GetNetMode() != NM_Standalone)
		{
			Description += TEXT(" ") + ToString(World->GetNetMode());
		}
		return Description;
	}
}

uint64 FVoxelState::GetStatusMessageKey(const UObject* VoxelWorld)
{
	return uint64(reinterpret_cast<UPTRINT>(VoxelWorld));
}

uint64 FVoxelState::GetLatencyMessageKey(const UObject* VoxelWorld)
{
	// Objects are aligned: the odd neighbour of one object's key is no other object's key.
	return GetStatusMessageKey(VoxelWorld) + 1;
}

// Members are initialized in the order the class declares them, not the order written here:
// InvalidationCounter must be declared before InvalidationCounterAtCreation, and Index before
// Name, since the later ones read the earlier.
FVoxelState::FVoxelState(
	const TSharedRef<const FVoxelWorldConfig>& InConfig,
	const TSharedRef<const FVoxelLayers>& InLayers,
	const TSharedPtr<FVoxelState>& PreviousState)
	: Config(InConfig)
	, Layers(InLayers)
	, SurfaceTypeTable(FVoxelSurfaceTypeTable::Get())
	, InvalidationQueue(FVoxelInvalidationQueue::Create())
	, InvalidationCounter(PreviousState ? PreviousState->InvalidationCounter : MakeShared<std::atomic<int64>>(0))
	, InvalidationCounterAtCreation(InvalidationCounter->load())
	, bHasPreviousState(PreviousState.IsValid())
	, Index(++GVoxelStateCounter)
	, Name(FName(*FString::Printf(TEXT("Dized State %d"), Index)))
	, StartTime(FPlatformTime::Seconds())
	, StartFrame(GFrameCounter)
{
	check(IsInGameThread());

	if (GVoxelTraceRegion.load(std::memory_order_relaxed))
	{
		TraceRegion = MakeUnique<FTraceRegion>(FTraceRegion{Name.ToString()});
	}

	static const FName TaskContextName(TEXT("FVoxelState"));
	TaskContext = FVoxelTaskContext::Create(TaskContextName, Config->MaxBackgroundTasks);
	// The snapshot and the two flags are set before the first dispatch, so that tasks find them in
	// place.
	TaskContext->BulkSerialSnapshot.store(FVoxelBulkPtr::GetSerialCounter());
	TaskContext->bTrackPromises = IsConsoleVariableOn(TEXT("voxel.DumpStatus"));
	TaskContext->bComputeTotalTime = IsConsoleVariableOn(TEXT("voxel.LogStateTime"));

	// Lasts to the end of the constructor, so the subsystems' LoadFromPrevious and Initialize run
	// inside it.
	FVoxelTaskContextScope Scope(*TaskContext);

	const bool bRenderNothing = ShouldRenderNothing(Cast<UWorld>(Config->World.Resolve()));
	for (UScriptStruct* Struct : GetSubsystemStructs())
	{
		// The concrete type is known only through reflection, so the instance is built in raw
		// memory. Each block needs DestroyStruct and then Free, here or in the destructor; delete
		// would not match.
		void* Memory = FMemory::Malloc(FMath::Max(Struct->GetStructureSize(), 1), FMath::Max(Struct->GetMinAlignment(), 1));
		Struct->InitializeStruct(Memory);
		FVoxelSubsystem* Subsystem = static_cast<FVoxelSubsystem*>(Memory);
		// Only an instance can answer this, so it is built first and thrown away again if not
		// needed.
		if (bRenderNothing && !Subsystem->IsNeededWithoutRendering())
		{
			Struct->DestroyStruct(Memory);
			FMemory::Free(Memory);
			continue;
		}
		Subsystem->State = this;
		Subsystems.Add({Struct, Subsystem});
	}

	if (PreviousState)
	{
		// Its subsystems' data is moved while nothing of it may run any more.
		ensureMsgf(PreviousState->IsComplete(), TEXT("A voxel state takes over from a state that is still computing"));
		// Pairs subsystems by exact struct. A type the previous state does not have trips the
		// ensure and starts without carried-over data.
		for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
		{
			FVoxelSubsystem* Previous = PreviousState->FindSubsystem(Pair.Key);
			if (!ensure(Previous))
			{
				continue;
			}
			FVoxelSubsystem& Subsystem = *Pair.Value;
			Previous->bLoadedIntoNextState = true;
			{
				FVoxelScopeLock ScopeLock(Previous->ReferencersLock);
				Subsystem.Referencers = MoveTemp(Previous->Referencers);
				Previous->Referencers.Reset();
			}
			Subsystem.LoadFromPrevious(*Previous);

			bool bHasReferencers;
			{
				FVoxelScopeLock ScopeLock(Subsystem.ReferencersLock);
				bHasReferencers = Subsystem.Referencers.Num() > 0;
			}
			if (bHasReferencers)
			{
				FVoxelSubsystem* SubsystemPtr = &Subsystem;
				// Drops expired referencers away from the game thread, so the list does not grow
				// from state to state. The raw pointer holds because the destructor drains the
				// tasks before it frees the subsystems.
				TaskContext->Dispatch(EVoxelTaskThread::Background, [SubsystemPtr]
				{
					FVoxelScopeLock ScopeLock(SubsystemPtr->ReferencersLock);
					SubsystemPtr->Referencers.RemoveAllSwap([](const TWeakPtr<IVoxelSubsystemReferencer>& Referencer)
					{
						return !Referencer.IsValid();
					});
				});
			}
		}
	}

	DebugDrawQueue = FVoxelDebugDrawQueue::Create();
	TaskContext->DebugDrawQueue = DebugDrawQueue;

	// Initialize runs for all subsystems before any Compute is dispatched, so a Compute that reads
	// another subsystem finds it initialized. Merging the two loops would break that.
	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
	{
		Pair.Value->Initialize();
	}
	bInitialized = true;

	// A pending task counts until its function returns, so the state is complete only once every
	// Compute and everything it dispatched on the context have finished.
	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
	{
		FVoxelSubsystem* Subsystem = Pair.Value;
		TaskContext->Dispatch(EVoxelTaskThread::Background, [Subsystem]
		{
			Subsystem->Compute();
		});
	}
}

// Tasks hold raw pointers to the subsystems, so the context is drained before their memory goes.
// After Render there is no context left and nothing to wait for.
FVoxelState::~FVoxelState()
{
	if (TaskContext)
	{
		// A cancelled context never completes its promises: waiting for them would never end.
		// Once cancelled nothing new starts, so wait for what runs (its pins) and what is counted.
		TaskContext->CancelTasks();
		FVoxelTaskContext& Context = *TaskContext;
		Context.FlushTasksUntil([&Context]
		{
			return Context.GetNumPins() == 0 && Context.GetNumPendingTasks() == 0;
		});
		TaskContext.Reset();
	}

	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
	{
		Pair.Value->State = nullptr;
		Pair.Key->DestroyStruct(Pair.Value);
		FMemory::Free(Pair.Value);
	}
	Subsystems.Reset();
}

void FVoxelState::UpdateStatus()
{
	check(IsInGameThread());
	if (!TaskContext)
	{
		return;
	}

	const int32 NumPending = TaskContext->GetNumPendingTasks();
	// Tasks alone are not enough: a promise can still be open while no task is counted.
	if (NumPending == 0 && TaskContext->GetNumPendingPromises() == 0)
	{
		OnComputed.Broadcast();
	}

	MaxPendingTasks = FMath::Max(MaxPendingTasks, NumPending);
	// Measured against the highest task count seen so far. With a peak of 40 and 10 left it is
	// 0.75; if the count then rises to 60, the fraction falls to 0 but Progress stays at 0.75, so
	// it never runs backwards.
	const float Fraction = MaxPendingTasks == 0 ? 1.0f : float(MaxPendingTasks - NumPending) / float(MaxPendingTasks);
	Progress = FMath::Max(Progress, Fraction);

	if (GVoxelHideTaskCount.load(std::memory_order_relaxed) || !GEngine)
	{
		return;
	}
	const UObject* VoxelWorld = Config->VoxelWorld.Resolve();
	const FString Text = FString::Printf(TEXT("Updating %s (%s): %d tasks left using %d worker threads"),
		VoxelWorld ? *VoxelWorld->GetName() : TEXT("None"),
		*DescribeWorld(Cast<UWorld>(Config->World.Resolve())),
		NumPending,
		FTaskGraphInterface::Get().GetNumWorkerThreads());
	// The key makes each call replace the last message instead of adding a line, and the short
	// lifetime lets it vanish soon after the updates stop.
	GEngine->AddOnScreenDebugMessage(GetStatusMessageKey(VoxelWorld), 0.1f, FColor::White, Text);
}

// Without a context, as after Render, the state counts as complete.
bool FVoxelState::IsComplete() const
{
	return !TaskContext || (TaskContext->GetNumPendingPromises() == 0 && TaskContext->GetNumPendingTasks() == 0);
}

void FVoxelState::Render(FVoxelWorldRuntime& Runtime)
{
	check(IsInGameThread());

	TraceRegion.Reset();
	// From here GetTaskContext returns null: UpdateStatus does nothing, and a subsystem's Render
	// must not ask for the context, as FVoxelSubsystem::GetTaskContext checks for it.
	TaskContext.Reset();
	Progress = 1.0f;
	bRendered = true;

	const UObject* VoxelWorld = Config->VoxelWorld.Resolve();
	// With the voxel world gone the state still counts as rendered, but no subsystem renders and
	// OnRendered does not fire.
	if (!VoxelWorld)
	{
		return;
	}

	if (GVoxelShowLatency.load(std::memory_order_relaxed) && GEngine)
	{
		const FString Text = FString::Printf(TEXT("%s State %5d: %3lld frames to compute (%s)"),
			*VoxelWorld->GetName(),
			Index,
			static_cast<long long>(GFrameCounter - StartFrame),
			*FVoxelUtilities::SecondsToString(FPlatformTime::Seconds() - StartTime));
		GEngine->AddOnScreenDebugMessage(GetLatencyMessageKey(VoxelWorld), 10.0f, FColor::White, Text);
	}

	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
	{
		Pair.Value->Render(Runtime);
	}

	OnRendered.Broadcast();

	if (DebugDrawQueue && !DebugDrawQueue->IsEmpty())
	{
		FVoxelDebugDrawerWorldManager::RegisterQueue(Config->World, DebugDrawQueue.ToSharedRef());
	}
}

void FVoxelState::AddReferencedObjects(FReferenceCollector& Collector)
{
	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
	{
		Pair.Value->AddReferencedObjects(Collector);
	}
}

// For subsystems that must exist. Use FindSubsystem where one may be absent, for example because
// it was left out when nothing is rendered.
FVoxelSubsystem& FVoxelState::GetSubsystem(const UScriptStruct* Struct) const
{
	FVoxelSubsystem* Subsystem = FindSubsystem(Struct);
	check(Subsystem);
	return *Subsystem;
}

FVoxelSubsystem* FVoxelState::FindSubsystem(const UScriptStruct* Struct) const
{
	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : Subsystems)
	{
		// Matches the exact type; asking for a base struct does not find a derived one.
		if (Pair.Key == Struct)
		{
			return Pair.Value;
		}
	}
	return nullptr;
}

const TArray<UScriptStruct*>& FVoxelState::GetSubsystemStructs()
{
	check(IsInGameThread());
	// Gathered on the first call and kept, so subsystem types registered later are not picked up.
	static const TArray<UScriptStruct*> Structs = FVoxelUtilities::GetDerivedStructs(FVoxelSubsystem::StaticStruct(), false);
	return Structs;
}

bool FVoxelState::ShouldRenderNothing(const UWorld* World)
{
	// What the process can ever render, not whether it renders now: rendering switched off for a
	// while (GUsingNullRHI) still runs render commands, and the chunks must be meshed once it is on.
	if (FParse::Param(FCommandLine::Get(), TEXT("nullrhi")) || IsRunningCommandlet())
	{
		return true;
	}
	return World && World->GetNetMode() == NM_DedicatedServer;
}
