#include "Async/ParallelFor.h"

#include "Async/Fundamental/Scheduler.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogMacros.h"
#include "Misc/App.h"

#include <algorithm>
#include <atomic>
#include <memory>

DEFINE_LOG_CATEGORY_STATIC(LogParallelFor, Log, All);

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags)
{
	ParallelFor(TEXT("ParallelFor"), Num, 1, Body, Flags);
}

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread)
{
	ParallelFor(TEXT("ParallelFor"), Num, 1, Body, bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None);
}

void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, TFunctionRef<void(int32)> Body, EParallelForFlags Flags)
{
	if (Num < 0)
	{
		UE_LOG(LogParallelFor, Error, TEXT("ParallelFor \"%s\" called with a negative count (%d); nothing was run"), DebugName ? DebugName : TEXT(""), Num);
		return;
	}
	if (Num == 0)
	{
		return;
	}
	MinBatchSize = std::max(1, MinBatchSize);

	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	const bool bBackground = EnumHasAnyFlags(Flags, EParallelForFlags::BackgroundPriority);
	// Only the pool that serves the helpers' priority can help.
	const int32 NumWorkers = int32(bBackground ? Scheduler.GetNumBackgroundWorkers() : Scheduler.GetNumForegroundWorkers());
	if (EnumHasAnyFlags(Flags, EParallelForFlags::ForceSingleThread) || NumWorkers == 0 || Num <= MinBatchSize
		|| !FApp::ShouldUseThreadingForPerformance())
	{
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Body(Index);
		}
		return;
	}

	// The caller starts alone, timing what it runs: one item, then four times as many each round,
	// until either the loop is done or the rest, at the speed measured so far, would take it
	// longer than waking helpers and waiting for them costs (see the header). Small loops thus
	// never pay for a dispatch, whatever their size in items, and costly items are shared at once.
	int32 NumDone = 0;
	{
		const uint64 StartCycles = FPlatformTime::Cycles64();
		int32 RoundEnd = 1;
		while (true)
		{
			for (int32 Index = NumDone; Index < RoundEnd; ++Index)
			{
				Body(Index);
			}
			NumDone = RoundEnd;
			if (NumDone == Num)
			{
				return;
			}
			const double Elapsed = FPlatformTime::ToSeconds64(FPlatformTime::Cycles64() - StartCycles);
			if (Elapsed * double(Num - NumDone) / double(NumDone) > ParallelForInlineSeconds)
			{
				break;
			}
			RoundEnd = int32(std::min<int64>(int64(NumDone) * 4, Num));
		}
	}
	const int32 NumLeft = Num - NumDone;

	// The caller is one more thread. When it is itself a worker of that pool one helper too many is
	// launched, and dropped unstarted at the end.
	const int32 NumThreads = std::max(1, std::min(NumWorkers + 1, (NumLeft + MinBatchSize - 1) / MinBatchSize));
	// Balanced loops take a few batches per thread, so a thread that starts late still gets a share.
	const int32 BatchSize = EnumHasAnyFlags(Flags, EParallelForFlags::Unbalanced)
		? MinBatchSize
		: std::max(MinBatchSize, int32((int64(NumLeft) + int64(NumThreads) * 4 - 1) / (int64(NumThreads) * 4)));
	const int32 NumBatches = int32((int64(NumLeft) + BatchSize - 1) / BatchSize);

	std::atomic<int32> NextBatch{0};
	const auto RunBatches = [&]
	{
		while (true)
		{
			const int32 Batch = NextBatch.fetch_add(1, std::memory_order_relaxed);
			if (Batch >= NumBatches)
			{
				return;
			}
			const int32 Start = NumDone + Batch * BatchSize;
			const int32 End = int32(std::min<int64>(int64(Start) + BatchSize, Num));
			for (int32 Index = Start; Index < End; ++Index)
			{
				Body(Index);
			}
		}
	};

	const LowLevelTasks::ETaskPriority Priority = bBackground
		? LowLevelTasks::ETaskPriority::BackgroundNormal
		: LowLevelTasks::ETaskPriority::High;
	const int32 NumHelpers = std::min(NumThreads - 1, NumBatches - 1);
	std::unique_ptr<LowLevelTasks::FTask[]> Helpers(new LowLevelTasks::FTask[NumHelpers]);
	for (int32 Index = 0; Index < NumHelpers; ++Index)
	{
		Helpers[Index].Init(DebugName, Priority, RunBatches);
		Scheduler.TryLaunch(Helpers[Index]);
	}

	RunBatches();

	// Every batch is taken: a helper no worker has started has nothing left to do and is dropped.
	for (int32 Index = 0; Index < NumHelpers; ++Index)
	{
		LowLevelTasks::FTask& Helper = Helpers[Index];
		if (!Helper.TryCancel())
		{
			Scheduler.WaitUntil([&Helper] { return Helper.IsCompleted(); });
		}
	}
}
