#include "World/VoxelState.h"

#include "CoreGlobals.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "RHIGlobals.h"
#include "Render/VoxelDebugDrawer.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Layers/VoxelLayers.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "World/VoxelWorldConfig.h"

#include <atomic>

namespace
{
	std::atomic<int32> GVoxelStateCounter{0};

	// Diagnostics variables belong to the module's registrations; unregistered, they are off.
	bool IsConsoleVariableOn(const TCHAR* Name)
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
		return Variable && Variable->GetInt() != 0;
	}
}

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

	static const FName TaskContextName(TEXT("FVoxelState"));
	TaskContext = FVoxelTaskContext::Create(TaskContextName, Config->MaxBackgroundTasks);
	TaskContext->bTrackPromises = IsConsoleVariableOn(TEXT("voxel.DumpStatus"));
	TaskContext->bComputeTotalTime = IsConsoleVariableOn(TEXT("voxel.LogStateTime"));

	FVoxelTaskContextScope Scope(*TaskContext);

	const bool bRenderNothing = ShouldRenderNothing(Cast<UWorld>(Config->World.Resolve()));
	for (UScriptStruct* Struct : GetSubsystemStructs())
	{
		void* Memory = FMemory::Malloc(FMath::Max(Struct->GetStructureSize(), 1), FMath::Max(Struct->GetMinAlignment(), 1));
		Struct->InitializeStruct(Memory);
		FVoxelSubsystem* Subsystem = static_cast<FVoxelSubsystem*>(Memory);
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
	if (NumPending == 0 && TaskContext->GetNumPendingPromises() == 0)
	{
		OnComputed.Broadcast();
	}

	MaxPendingTasks = FMath::Max(MaxPendingTasks, NumPending);
	const float Fraction = MaxPendingTasks == 0 ? 1.0f : float(MaxPendingTasks - NumPending) / float(MaxPendingTasks);
	Progress = FMath::Max(Progress, Fraction);
}

bool FVoxelState::IsComplete() const
{
	return !TaskContext || (TaskContext->GetNumPendingPromises() == 0 && TaskContext->GetNumPendingTasks() == 0);
}

void FVoxelState::Render(FVoxelWorldRuntime& Runtime)
{
	check(IsInGameThread());

	TaskContext.Reset();
	Progress = 1.0f;
	bRendered = true;

	if (!Config->VoxelWorld.IsValid())
	{
		return;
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
	static const TArray<UScriptStruct*> Structs = FVoxelUtilities::GetDerivedStructs(FVoxelSubsystem::StaticStruct(), false);
	return Structs;
}

bool FVoxelState::ShouldRenderNothing(const UWorld* World)
{
	if (GUsingNullRHI.load() || IsRunningCommandlet())
	{
		return true;
	}
	return World && World->GetNetMode() == NM_DedicatedServer;
}
