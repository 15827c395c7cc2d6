#include "Utilities/VoxelThreadUtilities.h"

#include "Async/Async.h"
#include "Async/Fundamental/Scheduler.h"
#include "Containers/Ticker.h"
#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"

void Dized::WaitUntil(const TFunctionRef<bool()> IsDone)
{
	if (IsDone())
	{
		return;
	}

	const bool bIsGameThread = IsInGameThread();
	const double StartTime = FPlatformTime::Seconds();
	while (!IsDone())
	{
		// Short waits are spun through everywhere, before a sleep could overshoot them.
		if (!bIsGameThread && FPlatformTime::Seconds() - StartTime < 0.0005)
		{
			FPlatformMisc::Yield();
		}
		else
		{
			WaitBetweenTries();
		}
	}
}

void Dized::WaitBetweenTries()
{
	if (IsInGameThread())
	{
		FPlatformMisc::Yield();
	}
	else
	{
		FPlatformProcess::Sleep(0.001f);
	}
}

int32 FVoxelUtilities::GetNumWorkerThreads()
{
	return int32(LowLevelTasks::FScheduler::Get().GetNumWorkers());
}

namespace
{
	void AddOneShotTicker(TFunction<void()> Function, const float DelaySeconds)
	{
		FTSTicker::GetCoreTicker().AddTicker(TEXT("RunOnGameThreadAfterDelay"), DelaySeconds, [Function = MoveTemp(Function)](float)
		{
			Function();
			return false;
		});
	}
}

void FVoxelUtilities::RunOnGameThreadAfterDelay(TFunction<void()> Function, const float DelaySeconds)
{
	if (IsInGameThread())
	{
		AddOneShotTicker(MoveTemp(Function), DelaySeconds);
		return;
	}

	if (!FVoxelTaskContext::GetCurrent() && !GVoxelGlobalTaskContext)
	{
		// No context to count the hand-over (before the voxel module starts): the engine's
		// game-thread queue takes it.
		RunOnGameThread([Function = MoveTemp(Function), DelaySeconds]() mutable
		{
			AddOneShotTicker(MoveTemp(Function), DelaySeconds);
		});
		return;
	}
	// The current context counts the hand-over as a pending promise until the ticker entry is
	// added, so a flush of that context waits for the hand-over, though not for the delay.
	const FVoxelPromise HandOver;
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [Function = MoveTemp(Function), DelaySeconds, HandOver]() mutable
	{
		AddOneShotTicker(MoveTemp(Function), DelaySeconds);
		HandOver.Set();
	});
}

void FVoxelUtilities::RunOnGameThread(TUniqueFunction<void()> Function)
{
	if (IsInGameThread())
	{
		Function();
		return;
	}
	// A cancelled context destroys what it is given unrun.
	FVoxelTaskContext* const Global = GVoxelGlobalTaskContext;
	if (Global && !Global->IsCancelled())
	{
		Global->Dispatch(EVoxelTaskThread::GameThread, [Function = MoveTemp(Function)]() mutable
		{
			Function();
		});
		return;
	}
	// Not through LaunchEngineAsyncTask: the unload waits on the game thread for the tasks counted
	// there, and only the game thread runs this one.
	AsyncTask(ENamedThreads::GameThread, MoveTemp(Function));
}
