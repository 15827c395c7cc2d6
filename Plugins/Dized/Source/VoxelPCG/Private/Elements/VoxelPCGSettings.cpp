/*
 * Drives an asynchronous voxel output through the PCG element steps. PrepareDataInternal creates
 * the output and gives it its run state, the first ExecuteInternal call starts it and pauses the
 * context, and later calls only check whether its future is done. Completion runs on the game
 * thread, where it unpauses the context and can register the collected dependencies with the
 * tracker. The tracker's counter is mixed into the dependencies CRC, so a changed counter gives a
 * different CRC.
 */
#include "Elements/VoxelPCGSettings.h"
#include "Elements/VoxelPCGCallstack.h"
#include "Tracking/VoxelPCGTracker.h"
#include "PCGComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Engine/World.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	const FName GVoxelPCGElementName = TEXT("FVoxelPCGElement");
}

void UVoxelPCGSettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

FPCGElementPtr UVoxelPCGSettings::CreateElement() const
{
	return MakeShared<FVoxelPCGElement, ESPMode::ThreadSafe>();
}

FString UVoxelPCGSettings::GetTrackingName() const
{
	return GetClass()->GetName();
}

TSharedPtr<FVoxelPCGOutput> UVoxelPCGSettings::CreateOutput(FPCGContext& Context) const
{
	// Without an override there is no output, and both element steps then finish at once.
	return nullptr;
}

FVoxelPCGOutput::~FVoxelPCGOutput() = default;

FVoxelPCGContext::~FVoxelPCGContext()
{
	// Captured references can keep the output alive longer than this context. Its tasks are
	// therefore cancelled and its back pointer cleared, which a late completion checks before
	// using the context.
	if (Output)
	{
		if (Output->TaskContext)
		{
			Output->TaskContext->CancelTasks();
		}
		Output->Context = nullptr;
		Output.Reset();
	}
}

uint32 FVoxelPCGElement::MixCrc(const uint32 Crc, const int32 Counter)
{
	// Unsigned arithmetic wraps here by design. A Crc of 0 with Counter 1 gives 0x9E3779BA, and a
	// Counter of 0 still alters the value.
	return Crc ^ ((Crc << 6) + uint32(Counter) + (Crc >> 2) + 0x9E3779B9u);
}

uint64 FVoxelPCGElement::GetSettingsUID(const UPCGSettings& Settings)
{
	// A settings copy that points to its original uses the original's UID, so both lead to the
	// same tracker key.
	return Settings.OriginalSettings ? Settings.OriginalSettings->UID : Settings.UID;
}

FName FVoxelPCGElement::GetTrackingName(const UPCGSettings& Settings)
{
	if (const UVoxelPCGSettings* VoxelSettings = Cast<UVoxelPCGSettings>(&Settings))
	{
		return FName(*VoxelSettings->GetTrackingName());
	}
	return Settings.GetClass()->GetFName();
}

void FVoxelPCGElement::GetDependenciesCrc(const FPCGDataCollection& InputData, const UPCGSettings* Settings, UObject* ExecutionSource, FPCGCrc& OutCrc) const
{
	IPCGElement::GetDependenciesCrc(InputData, Settings, ExecutionSource, OutCrc);
	const UPCGComponent* Component = Cast<UPCGComponent>(ExecutionSource);
	if (!Component || !Settings)
	{
		return;
	}
	// Must be built from the same UID and name as the TrackComponent call in ExecuteInternal, or
	// the counter read here would belong to another entry.
	const FVoxelPCGTrackerKey Key{FVoxelObjectPtr(Component), GetSettingsUID(*Settings), GetTrackingName(*Settings)};
	const int32 Counter = FVoxelPCGTracker::Get().FindOrAdd(Key, false);
	OutCrc = FPCGCrc(MixCrc(OutCrc.Value, Counter));
}

bool FVoxelPCGElement::PrepareDataInternal(FPCGContext* InContext) const
{
	FVoxelPCGContext& Context = static_cast<FVoxelPCGContext&>(*InContext);
	UPCGComponent* Component = Context.GetComponent();
	const UVoxelPCGSettings* Settings = Context.GetInputSettings<UVoxelPCGSettings>();
	if (!Component || !Settings)
	{
		return true;
	}

	const TSharedRef<const FVoxelPCGCallstack> Callstack = MakeShared<FVoxelPCGCallstack>(Context);
	// Stays in place until this method returns, so it covers CreateOutput.
	FVoxelPCGCallstackScope Scope(Callstack);

	const TSharedRef<FVoxelInvalidationQueue> InvalidationQueue = FVoxelInvalidationQueue::Create();
	const TSharedPtr<FVoxelPCGOutput> Output = Settings->CreateOutput(Context);
	if (!Output)
	{
		return true;
	}

	// A raw pointer that the context's destructor resets to null.
	Output->Context = &Context;
	if (const UWorld* World = Component->GetWorld())
	{
		Output->WorldOrigin = FVector(double(World->OriginLocation.X), double(World->OriginLocation.Y), double(World->OriginLocation.Z));
	}
	Output->DependencyCollector = MakeShared<FVoxelDependencyCollector>(Component->GetFName());
	Output->InvalidationQueue = InvalidationQueue;
	Output->Seed = Context.GetSeed();
	Output->TaskContext = FVoxelTaskContext::Create(GVoxelPCGElementName, 256);
	// A record of its own, equal in content, so that tasks never share the element's scope entry.
	Output->Callstack = MakeShared<FVoxelPCGCallstack>(*Callstack);
	FVoxelPCGCallstack::InstallTaskWrapper(*Output->TaskContext, Output->Callstack);

	// Assigned once everything is filled in, as ExecuteInternal takes a missing output to mean
	// there is nothing to do.
	Context.Output = Output;
	return true;
}

bool FVoxelPCGElement::ExecuteInternal(FPCGContext* InContext) const
{
	FVoxelPCGContext& Context = static_cast<FVoxelPCGContext&>(*InContext);
	const TSharedPtr<FVoxelPCGOutput> Output = Context.Output;
	if (!Output || !Context.GetComponent() || !Output->TaskContext || Output->TaskContext->IsCancelled())
	{
		return true;
	}
	// Set by the first call, so this branch handles the repeated ones. Flushing lets waiting game
	// thread tasks run, among which may be the completion itself. A future that is set but invalid
	// counts as finished.
	if (Output->Future.IsSet())
	{
		FVoxelTaskContext::FlushGameThreadTasks();
		return !Output->Future->IsValid() || Output->Future->IsComplete();
	}

	// Has to precede Run and the completion, which may happen within this very call; pausing
	// afterwards would undo its unpausing.
	Context.bIsPaused = true;

	const UPCGSettings* Settings = Context.GetInputSettings();
	const uint64 SettingsUID = GetSettingsUID(*Settings);
	const FName Name = GetTrackingName(*Settings);
	const bool bTrackLayerChanges = Context.GetInputSettings<UVoxelPCGSettings>()->bTrackLayerChanges;

	FVoxelFuture Work;
	{
		// Puts the work started by Run under this output's task context, the one the context's
		// destructor cancels.
		FVoxelTaskContextScope TaskScope(*Output->TaskContext);
		Work = Output->Run();
	}

	// Captures the output and plain values but not the context, which may be destroyed before this
	// runs.
	auto Complete = [Output, SettingsUID, Name, bTrackLayerChanges]
	{
		if (!Output->Context)
		{
			return;
		}
		Output->Context->bIsPaused = false;
		if (!bTrackLayerChanges)
		{
			return;
		}
		if (const UPCGComponent* Component = Output->Context->GetComponent())
		{
			FVoxelPCGTracker::Get().TrackComponent(Output->DependencyCollector.ToSharedRef(), Output->InvalidationQueue.ToSharedRef(), *Component, SettingsUID, Name);
		}
	};

	if (!Work.IsValid() || Work.IsComplete())
	{
		if (IsInGameThread())
		{
			Complete();
			// Marks the work as done, so the next call returns true.
			Output->Future = FVoxelFuture();
			return false;
		}
		const FVoxelPromise Promise;
		// The work is over, but unpausing and tracking still have to happen on the game thread, so
		// the future waits for that task.
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [Complete, Promise]
		{
			Complete();
			Promise.Set();
		});
		Output->Future = Promise.GetFuture();
		return false;
	}

	const FVoxelPromise Promise;
	// The promise is set after Complete, so the element is not reported as finished before
	// tracking is in place.
	Work.Then(EVoxelTaskThread::GameThread, [Complete, Promise]
	{
		Complete();
		Promise.Set();
	});
	Output->Future = Promise.GetFuture();
	return false;
}
