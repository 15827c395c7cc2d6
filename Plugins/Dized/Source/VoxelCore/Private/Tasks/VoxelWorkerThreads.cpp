#include "Tasks/VoxelWorkerThreads.h"

#include "Async/Fundamental/Scheduler.h"
#include "Math/UnrealMathUtility.h"
#include "Startup/VoxelConsoleCommands.h"
#include "Startup/VoxelCoreGlobals.h"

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
	OutValue = int32(bNegative ? -Value : Value);
	return true;
}

void FVoxelWorkerThreads::GetWorkerCounts(int32 NumWorkers, int32& OutNumBackground, int32& OutNumForeground)
{
	OutNumBackground = FMath::Max(1, NumWorkers - FMath::Min(NumWorkers, 2));
	OutNumForeground = FMath::Max(1, NumWorkers - OutNumBackground);
}

void FVoxelWorkerThreads::SetNumWorkerThreads(const TArray<FString>& Args)
{
	constexpr const TCHAR* Command = TEXT("voxel.SetNumWorkerThreads");
	if (Args.Num() != 1)
	{
		FVoxelUtilities::LogConsoleCommandRefused(Command, FString::Printf(TEXT("takes one argument, the number of worker threads, not %d"), Args.Num()));
		return;
	}
	int32 NumWorkers = 0;
	if (!ParseWorkerCount(Args[0], NumWorkers))
	{
		FVoxelUtilities::LogConsoleCommandRefused(Command, FString::Printf(TEXT("\"%s\" is not a whole number of worker threads"), *Args[0]));
		return;
	}
	if (NumWorkers > MaxWorkerThreads)
	{
		// Every worker is a thread made now: a count typed at the console must not ask for more
		// threads than the process can hold.
		UE_LOG(LogVoxel, Warning, TEXT("voxel.SetNumWorkerThreads: %d workers are more than the %d allowed; using %d"), NumWorkers, MaxWorkerThreads, MaxWorkerThreads);
		NumWorkers = MaxWorkerThreads;
	}
	int32 NumBackground = 0;
	int32 NumForeground = 0;
	GetWorkerCounts(NumWorkers, NumBackground, NumForeground);

	UE_LOG(LogVoxel, Log, TEXT("Restarting the task scheduler with %d foreground and %d background workers"), NumForeground, NumBackground);
	LowLevelTasks::FScheduler::Get().RestartWorkers(uint32(NumForeground), uint32(NumBackground), FThread::NonForkable,
		TPri_SlightlyBelowNormal, TPri_BelowNormal, 0, 0);
}
