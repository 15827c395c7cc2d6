/*
 * Checks what the module sets up at startup: functions run by loading phase, the shader directory
 * mapping, console variables and commands, worker counts and stack traces. Most of this state
 * belongs to the process and not to one test. The tests therefore compare with a count taken
 * earlier, unbind their handlers, or put values and worker counts back at the end. The worker
 * tests cover the text parser and the split into two pools separately before the console command
 * that joins them to the scheduler.
 */
#include "Async/Fundamental/Scheduler.h"
#include "Containers/StringConv.h"
#include "HAL/IConsoleManager.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/OutputDevice.h"
#include "ShaderCore.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Tasks/VoxelWorkerThreads.h"
#include "VoxelStartupTestRecord.h"
#include "TestWarningLog.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

TEST(VoxelStartupTest, PhaseZeroRanOnceByPriorityOtherPhasesNever)
{
	// Late registrations stay pending for the life of the process, so a repeated run counts
	// the ones it made before.
	static int32 NumLateRegistrations = 0;
	const TArray<FString>& Record = GetVoxelStartupTestRecord();
	// The larger priority number runs first.
	EXPECT_EQ(Record, (TArray<FString>{TEXT("Priority999"), TEXT("Priority0")}));
	EXPECT_EQ(FVoxelStartupFunctions::GetNumPending(0), NumLateRegistrations);
	// Phases 1, 2 and 7 each still hold their one function, since a function leaves the pending
	// list only when its phase runs.
	EXPECT_EQ(FVoxelStartupFunctions::GetNumPending(1), 1);
	EXPECT_EQ(FVoxelStartupFunctions::GetNumPending(2), 1);
	EXPECT_EQ(FVoxelStartupFunctions::GetNumPending(7), 1);

	// A late registration is kept and never runs, even when the phase is reported again.
	bool bLateRan = false;
	FVoxelStartupFunctions::Add(0, 999, [&] { bLateRan = true; });
	// Keeps the expected count right when the test is repeated in one process: the first run goes
	// from 0 to 1, the second from 1 to 2.
	++NumLateRegistrations;
	IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);
	EXPECT_FALSE(bLateRan);
	EXPECT_EQ(FVoxelStartupFunctions::GetNumPending(0), NumLateRegistrations);
	EXPECT_EQ(Record.Num(), 2);
}

TEST(VoxelStartupTest, ModuleStartupMapsTheShaderDirectory)
{
	// Find returns a pointer into the map, null when the virtual path is not mapped, hence the
	// assertion before it is dereferenced.
	const FString* Mapped = AllShaderSourceDirectoryMappings().Find(TEXT("/Plugin/Dized"));
	ASSERT_TRUE(Mapped);
	EXPECT_TRUE(Mapped->EndsWith(TEXT("Shaders")));
	ASSERT_TRUE(FVoxelUtilities::GetPlugin());
	EXPECT_EQ(FVoxelUtilities::GetPlugin()->GetName(), TEXT("Dized"));
}

TEST(VoxelStartupTest, ConsoleVariablesAreBoundToTheFlags)
{
	IConsoleVariable* NoAsync = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.NoAsync"));
	ASSERT_TRUE(NoAsync);
	EXPECT_EQ(FString(NoAsync->GetHelp()), FString(TEXT("If true, will run all voxel tasks on the game thread. Useful when debugging.")));
	NoAsync->Set(TEXT("1"));
	// The flag follows Set at once, without a call to the console variable sinks, unlike the
	// change callbacks tested further down.
	EXPECT_TRUE(IsVoxelNoAsync());
	// Also leaves the flag off for the tests that run later, which would otherwise have their
	// tasks on the game thread.
	NoAsync->Set(TEXT("0"));
	EXPECT_FALSE(IsVoxelNoAsync());

	// FindConsoleObject finds commands as well as variables, so one loop can check both kinds.
	for (const TCHAR* Name : {TEXT("voxel.TrackAllPromisesCallstacks"), TEXT("voxel.FreezeDebugDraws"), TEXT("voxel.SetNumWorkerThreads"), TEXT("voxel.RefreshAll")})
	{
		EXPECT_TRUE(IConsoleManager::Get().FindConsoleObject(Name)) << TCHAR_TO_UTF8(Name);
	}

	int32 NumRefreshes = 0;
	const FDelegateHandle Handle = GVoxelOnRefreshAll.AddLambda([&] { ++NumRefreshes; });
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("voxel.RefreshAll"), *GLog, nullptr));
	EXPECT_EQ(NumRefreshes, 1);
	// The lambda refers to a local counter, so it must not stay bound to the global delegate.
	GVoxelOnRefreshAll.Remove(Handle);
}

TEST(VoxelStartupTest, ConsoleVariableHelperRunsOnChangeAndOnTick)
{
	// The entries live for the process, so they count into statics and are registered once,
	// however often the test runs.
	static int32 NumChanged = 0;
	static int32 NumTicks = 0;
	// The comma expression calls Register and yields true. As the initializer of a function static
	// it is evaluated once per process, so a repeated test does not register the callbacks again.
	static const bool bRegistered = (FVoxelConsoleVariableHelper::Register([] { ++NumChanged; }, [] { ++NumTicks; }), true);
	ASSERT_TRUE(bRegistered);
	// Delivers changes left over from earlier tests, so that the baseline is taken with nothing
	// outstanding and the next change adds exactly 1.
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	const int32 ChangedBefore = NumChanged;
	IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeDebugDraws"))->Set(TEXT("1"));
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(NumChanged, ChangedBefore + 1);
	EXPECT_TRUE(GVoxelFreezeDebugDraws.load());
	IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeDebugDraws"))->Set(TEXT("0"));
	const int32 TicksBefore = NumTicks;
	FTestGameThread::Frame();
	EXPECT_EQ(NumTicks, TicksBefore + 1);
}

TEST(VoxelStartupTest, WorkerCountArguments)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bValid;
		int32 Value;
	};
	// Accepted is one optional sign followed by digits only, read as decimal, so "007" is 7.
	// Spaces, fractions, trailing letters and a lone sign are refused. "-2" parses, because the
	// parser does not judge the range; the command does that.
	for (const FCase& Case : {FCase{TEXT("8"), true, 8}, FCase{TEXT("+3"), true, 3}, FCase{TEXT("-2"), true, -2}, FCase{TEXT("007"), true, 7},
			 FCase{TEXT("abc"), false, 0}, FCase{TEXT("-"), false, 0}, FCase{TEXT("+"), false, 0}, FCase{TEXT(""), false, 0},
			 FCase{TEXT("4x"), false, 0}, FCase{TEXT(" 4"), false, 0}, FCase{TEXT("1.5"), false, 0}})
	{
		int32 Value = 0;
		EXPECT_EQ(FVoxelWorkerThreads::ParseWorkerCount(Case.Text, Value), Case.bValid) << TCHAR_TO_UTF8(Case.Text);
		// The output is compared only on success; nothing is required of it after a failed parse.
		if (Case.bValid)
		{
			EXPECT_EQ(Value, Case.Value) << TCHAR_TO_UTF8(Case.Text);
		}
	}

	struct FCountCase
	{
		int32 Num;
		int32 Background;
		int32 Foreground;
	};
	// Two workers go to the foreground and the rest to the background, with at least one in each
	// pool: 8 gives 6 and 2, 3 gives 1 and 2, 2 gives 1 and 1. Requests of 1 or less therefore
	// still end up with two workers in total.
	for (const FCountCase& Case : {FCountCase{8, 6, 2}, FCountCase{3, 1, 2}, FCountCase{2, 1, 1}, FCountCase{1, 1, 1}, FCountCase{0, 1, 1}, FCountCase{-4, 1, 1}})
	{
		int32 Background = 0;
		int32 Foreground = 0;
		FVoxelWorkerThreads::GetWorkerCounts(Case.Num, Background, Foreground);
		EXPECT_EQ(Background, Case.Background) << Case.Num;
		EXPECT_EQ(Foreground, Case.Foreground) << Case.Num;
	}
}

TEST(VoxelStartupTest, SetNumWorkerThreadsRestartsTheSchedulerOnlyForOneValidArgument)
{
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	// The scheduler is shared by the whole process, so its counts are saved here and restored on
	// the last line.
	const uint32 SavedForeground = Scheduler.GetNumForegroundWorkers();
	const uint32 SavedBackground = Scheduler.GetNumBackgroundWorkers();

	auto Run = [](const TCHAR* Command)
	{
		IConsoleManager::Get().ProcessUserConsoleInput(Command, *GLog, nullptr);
	};

	Run(TEXT("voxel.SetNumWorkerThreads 8"));
	EXPECT_EQ(Scheduler.GetNumBackgroundWorkers(), 6u);
	EXPECT_EQ(Scheduler.GetNumForegroundWorkers(), 2u);
	EXPECT_EQ(Scheduler.GetForegroundPriority(), TPri_SlightlyBelowNormal);
	EXPECT_EQ(Scheduler.GetBackgroundPriority(), TPri_BelowNormal);

	// Refused, each with the one line that says why.
	struct FRefusal
	{
		const TCHAR* Command;
		const TCHAR* Line;
	};
	// The pools stay at the 6 and 2 set above through all refusals, so any restart by a refused
	// command would show in the counts.
	for (const FRefusal& Refusal : {
			 FRefusal{TEXT("voxel.SetNumWorkerThreads abc"), TEXT("voxel.SetNumWorkerThreads: \"abc\" is not a whole number of worker threads; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads -"), TEXT("voxel.SetNumWorkerThreads: \"-\" is not a whole number of worker threads; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads"), TEXT("voxel.SetNumWorkerThreads: takes one argument, the number of worker threads, not 0; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads 3 4"), TEXT("voxel.SetNumWorkerThreads: takes one argument, the number of worker threads, not 2; nothing done")},
			 // No pool runs without a worker; a count too large for the process makes no threads.
			 FRefusal{TEXT("voxel.SetNumWorkerThreads 0"), TEXT("voxel.SetNumWorkerThreads: \"0\" is not a number of worker threads from 1 to 256; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads -3"), TEXT("voxel.SetNumWorkerThreads: \"-3\" is not a number of worker threads from 1 to 256; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads 257"), TEXT("voxel.SetNumWorkerThreads: \"257\" is not a number of worker threads from 1 to 256; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads 2147483647"), TEXT("voxel.SetNumWorkerThreads: \"2147483647\" is not a number of worker threads from 1 to 256; nothing done")},
			 FRefusal{TEXT("voxel.SetNumWorkerThreads 99999999999"), TEXT("voxel.SetNumWorkerThreads: \"99999999999\" is not a number of worker threads from 1 to 256; nothing done")}})
	{
		// A new log for each case, made before the command runs, so the check for exactly one
		// warning covers this refusal alone.
		const FTestWarningLog Log;
		// Checked without running it, the command gives the same reason.
		const FString Why = IConsoleManager::Get().CheckUserConsoleInput(Refusal.Command);
		// The check returns the bare reason; the logged line wraps it in the command name and the
		// closing words.
		EXPECT_EQ(TEXT("voxel.SetNumWorkerThreads: ") + Why + TEXT("; nothing done"), FString(Refusal.Line)) << TCHAR_TO_UTF8(Refusal.Command);
		Run(Refusal.Command);
		EXPECT_EQ(Scheduler.GetNumBackgroundWorkers(), 6u) << TCHAR_TO_UTF8(Refusal.Command);
		EXPECT_EQ(Scheduler.GetNumForegroundWorkers(), 2u) << TCHAR_TO_UTF8(Refusal.Command);
		EXPECT_TRUE(Log.Warnings.Num() == 1 && Log.Warnings[0] == Refusal.Line) << TCHAR_TO_UTF8(*FString::Join(Log.Warnings, TEXT("\n")));
	}
	// Only checked, not run: an empty reason means accepted. Both ends of the range are included,
	// and a plus sign is allowed.
	for (const TCHAR* Taken : {TEXT("voxel.SetNumWorkerThreads 1"), TEXT("voxel.SetNumWorkerThreads +256")})
	{
		EXPECT_EQ(IConsoleManager::Get().CheckUserConsoleInput(Taken), FString()) << TCHAR_TO_UTF8(Taken);
	}

	// The most workers allowed, each a thread.
	Run(TEXT("voxel.SetNumWorkerThreads 256"));
	EXPECT_EQ(Scheduler.GetNumWorkers(), uint32(FVoxelWorkerThreads::MaxWorkerThreads));

	Run(TEXT("voxel.SetNumWorkerThreads 1"));
	EXPECT_EQ(Scheduler.GetNumBackgroundWorkers(), 1u);
	EXPECT_EQ(Scheduler.GetNumForegroundWorkers(), 1u);

	// Work still runs after the restarts.
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("AfterRestart")));
	// Atomic because several background workers may add to it at once. FlushAllTasks waits for
	// them before the value is read and before the captured local goes away.
	std::atomic<int32> NumRun{0};
	for (int32 Index = 0; Index < 10; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [&] { NumRun.fetch_add(1); });
	}
	Context->FlushAllTasks();
	EXPECT_EQ(NumRun.load(), 10);

	// RestartWorkers takes the foreground count first, whereas GetWorkerCounts gives the
	// background count first. The checks above do not end the test when they fail, so this line is
	// still reached.
	Scheduler.RestartWorkers(SavedForeground, SavedBackground);
}

TEST(VoxelStartupTest, StackFramesAndTheirText)
{
	const TArray<void*> All = FVoxelUtilities::GetStackFrames(0);
	// Both captures are made from this same function, so skipping two frames must give exactly two
	// fewer.
	const TArray<void*> Skipped = FVoxelUtilities::GetStackFrames(2);
	ASSERT_GT(All.Num(), 3);
	EXPECT_LE(All.Num(), 128);
	EXPECT_EQ(Skipped.Num(), All.Num() - 2);
	// Skipping more frames than the stack has gives an empty array, not an error.
	EXPECT_TRUE(FVoxelUtilities::GetStackFrames(1000).IsEmpty());

	const TArray<FString> Lines = FVoxelUtilities::GetStackTraceText(Skipped);
	ASSERT_FALSE(Lines.IsEmpty());
	EXPECT_TRUE(Lines[0].Contains(TEXT(": ")));
	// The null frame yields no line at all, while address 16 is kept and reported as unresolved,
	// so two frames give one line.
	void* Frames[] = {nullptr, reinterpret_cast<void*>(16)};
	const TArray<FString> Unresolved = FVoxelUtilities::GetStackTraceText(Frames);
	ASSERT_EQ(Unresolved.Num(), 1);
	EXPECT_TRUE(Unresolved[0].EndsWith(TEXT(": [failed to resolve]")));
}
