/*
 * Turns the console argument for a worker count into a restart of the engine's task scheduler. The
 * text is parsed and range-checked first, and a refusal is logged with its reason; only an
 * accepted count is split into foreground and background workers and passed on.
 */
#include "Tasks/VoxelWorkerThreads.h"

#include "Async/Fundamental/Scheduler.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/CommandLineSwitches.h"
#include "Startup/VoxelConsoleCommands.h"
#include "Startup/VoxelCoreGlobals.h"

// Accepts an optional sign followed by at least one digit and nothing else: "+8" gives 8, while
// "-" and "8 " fail. OutValue is written only on success.
bool FVoxelWorkerThreads::ParseWorkerCount(const FString& Text, int32& OutValue)
{
	int32 Index = 0;
	bool bNegative = false;
	if (Index < Text.Len() && (Text[Index] == TEXT('+') || Text[Index] == TEXT('-')))
	{
		bNegative = Text[Index] == TEXT('-');
		++Index;
	}
	if (Index == Text.Len())
	{
		return false;
	}
	int64 Value = 0;
	for (; Index < Text.Len(); ++Index)
	{
		const TCHAR Char = Text[Index];
		if (Char < TEXT('0') || Char > TEXT('9'))
		{
			return false;
		}
		// Saturate: a count this large only means "as many as possible".
		Value = FMath::Min<int64>(Value * 10 + (Char - TEXT('0')), MAX_int32);
	}
	// Value is at most MAX_int32, so its negative fits as well.
	OutValue = int32(bNegative ? -Value : Value);
	return true;
}

// Up to two workers go to the foreground and the rest to the background, with at least one on each
// side. 8 gives 6 background and 2 foreground, 3 gives 1 and 2, and 1 gives 1 and 1, so two
// threads in all.
void FVoxelWorkerThreads::GetWorkerCounts(int32 NumWorkers, int32& OutNumBackground, int32& OutNumForeground)
{
	OutNumBackground = FMath::Max(1, NumWorkers - FMath::Min(NumWorkers, 2));
	OutNumForeground = FMath::Max(1, NumWorkers - OutNumBackground);
}

// An empty result means the arguments are accepted; otherwise it holds the reason for the refusal.
FString FVoxelWorkerThreads::CheckArgs(const TArray<FString>& Args, int32& OutNumWorkers)
{
	if (Args.Num() != 1)
	{
		return FString::Printf(TEXT("takes one argument, the number of worker threads, not %d"), Args.Num());
	}
	if (!ParseWorkerCount(Args[0], OutNumWorkers))
	{
		return FString::Printf(TEXT("%s is not a whole number of worker threads"), *FCommandLineSwitches::Quote(Args[0]));
	}
	// No pool runs without a worker, and a count typed at the console must not ask for more
	// threads than the process can hold.
	if (OutNumWorkers < 1 || OutNumWorkers > MaxWorkerThreads)
	{
		return FString::Printf(TEXT("%s is not a number of worker threads from 1 to %d"), *FCommandLineSwitches::Quote(Args[0]), MaxWorkerThreads);
	}
	return FString();
}

void FVoxelWorkerThreads::SetNumWorkerThreads(const TArray<FString>& Args)
{
	int32 NumWorkers = 0;
	const FString Why = CheckArgs(Args, NumWorkers);
	if (!Why.IsEmpty())
	{
		FVoxelUtilities::LogConsoleCommandRefused(TEXT("voxel.SetNumWorkerThreads"), Why);
		return;
	}
	int32 NumBackground = 0;
	int32 NumForeground = 0;
	GetWorkerCounts(NumWorkers, NumBackground, NumForeground);

	UE_LOG(LogVoxel, Log, TEXT("Restarting the task scheduler with %d foreground and %d background workers"), NumForeground, NumBackground);
	LowLevelTasks::FScheduler::Get().RestartWorkers(uint32(NumForeground), uint32(NumBackground), FThread::NonForkable,
		TPri_SlightlyBelowNormal, TPri_BelowNormal, 0, 0);
}
