/*
 * Holds the flags and events that the voxel code shares, with the console and command line hooks
 * that change them. Console variables are bound straight to their atomic flags, commands flip a
 * flag or call into other voxel code, and ReadVoxelCommandLine turns flags on from start-up
 * switches. The explicit loads and stores here are relaxed, so seeing a flag change tells a reader
 * nothing about other memory.
 */
#include "Startup/VoxelCoreGlobals.h"

#include "Async/Fundamental/Scheduler.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/Parse.h"
#include "Stats/Stats.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Tasks/VoxelWorkerThreads.h"

DEFINE_LOG_CATEGORY(LogVoxel);

std::atomic<bool> GVoxelNoAsync{false};
std::atomic<bool> GVoxelTrackAllPromisesCallstacks{false};
std::atomic<bool> GVoxelFreezeDebugDraws{false};
std::atomic<bool> GVoxelTrackTasks{false};
std::atomic<bool> GVoxelFreezeCamera{false};
std::atomic<bool> GVoxelVerboseNamedEvents{false};

FSimpleMulticastDelegate GVoxelOnRefreshAll;
// The world singleton registry subscribes to this to drop its worlds and unsubscribes in its
// destructor, so the delegate has to exist for as long as the registry does.
FSimpleMulticastDelegate GVoxelOnPreUnload;
FSimpleMulticastDelegate GVoxelOnTick;
FVoxelProcessGameThreadTasksDelegate GVoxelOnProcessGameThreadTasks;

namespace
{
	FAutoConsoleVariableRef CVarVoxelFreezeDebugDraws(
		TEXT("voxel.FreezeDebugDraws"),
		GVoxelFreezeDebugDraws,
		TEXT("Freeze timed debug draws so they never expire"));

	FAutoConsoleVariableRef CVarVoxelNoAsync(
		TEXT("voxel.NoAsync"),
		GVoxelNoAsync,
		TEXT("If true, will run all voxel tasks on the game thread. Useful when debugging."));

	FAutoConsoleVariableRef CVarVoxelTrackAllPromisesCallstacks(
		TEXT("voxel.TrackAllPromisesCallstacks"),
		GVoxelTrackAllPromisesCallstacks,
		TEXT("Enable voxel promise callstack tracking, to debug when promises where created"));

	FAutoConsoleCommand CmdVoxelSetNumWorkerThreads(
		TEXT("voxel.SetNumWorkerThreads"),
		*FString::Printf(TEXT("Set the number of Unreal worker threads: N from 1 to %d in all, 2 foreground and N - 2 background (voxel tasks run on these, and on idle foreground workers); 1 and 2 give one of each"),
			FVoxelWorkerThreads::MaxWorkerThreads),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args)
		{
			FVoxelWorkerThreads::SetNumWorkerThreads(Args);
		}),
		[](const TArray<FString>& Args)
		{
			// Only the verdict matters here: the count is parsed into a local and dropped, and
			// SetNumWorkerThreads gets the raw arguments itself.
			int32 NumWorkers = 0;
			return FVoxelWorkerThreads::CheckArgs(Args, NumWorkers);
		});

	FAutoConsoleCommand CmdVoxelToggleNamedEvents(
		TEXT("voxel.ToggleNamedEvents"),
		TEXT("Toggle verbose named events (expensive!)"),
		FConsoleCommandDelegate::CreateLambda([]
		{
			// Set to 1 on every call rather than toggled, so switching the verbose events off
			// leaves the engine's named events on.
			GCycleStatsShouldEmitNamedEvents.store(1, std::memory_order_relaxed);
			GVoxelVerboseNamedEvents.store(!GVoxelVerboseNamedEvents.load(std::memory_order_relaxed), std::memory_order_relaxed);
		}));

	FAutoConsoleCommand CmdVoxelRefreshAll(
		TEXT("voxel.RefreshAll"),
		TEXT("Refresh everything"),
		FConsoleCommandDelegate::CreateLambda([]
		{
			FVoxelUtilities::BroadcastRefreshAll();
		}));

	FAutoCommandLineSwitch GNoVoxelAsyncSwitch(TEXT("-NoVoxelAsync"), TEXT("run voxel background work on the game thread"));
	FAutoCommandLineSwitch GVoxelTrackTasksSwitch(TEXT("-VoxelTrackTasks"), TEXT("keep the call stack of every voxel task and pin; a flush stuck for 0.5 s prints them"));

	// Only turns flags on: without its switch a flag keeps the value it already has. Param takes
	// the name without the dash that the registrations above include.
	VOXEL_RUN_ON_STARTUP_GAME(ReadVoxelCommandLine)
	{
		if (FParse::Param(FCommandLine::Get(), TEXT("NoVoxelAsync")))
		{
			GVoxelNoAsync.store(true, std::memory_order_relaxed);
		}
		if (FParse::Param(FCommandLine::Get(), TEXT("VoxelTrackTasks")))
		{
			GVoxelTrackTasks.store(true, std::memory_order_relaxed);
			UE_LOG(LogVoxel, Display, TEXT("-VoxelTrackTasks: the call stack of every voxel task and pin is kept; a flush stuck for 0.5 s prints them"));
		}
	}
}
