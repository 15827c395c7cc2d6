#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "SchedulerTestFixture.h"
#include "Tasks/Task.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace LowLevelTasks;

namespace
{
	bool WaitFor(const std::atomic<bool>& bFlag, double TimeoutSeconds = 10.0)
	{
		const double End = FPlatformTime::Seconds() + TimeoutSeconds;
		while (!bFlag.load() && FPlatformTime::Seconds() < End)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		return bFlag.load();
	}

	void WaitForTask(const FTask& Task)
	{
		FScheduler::Get().WaitUntil([&Task] { return Task.IsCompleted(); });
	}
}

class FSchedulerTest : public FSchedulerTestBase
{
};

namespace
{
	// Tasks that each hold a worker until released, to keep a pool busy. Released and waited for
	// when destroyed, also when a test stops early.
	class FWorkerBlockers
	{
	public:
		explicit FWorkerBlockers(ETaskPriority Priority, int32 InNum = 1)
			: Num(InNum)
			, Tasks(new FTask[InNum])
		{
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Tasks[Index].Init(TEXT("Blocker"), Priority, [this] {
					++NumBlocked;
					ReleaseEvent->Wait();
				});
			}
		}

		~FWorkerBlockers()
		{
			Unblock();
		}

		// Launches them; true once each holds a worker.
		bool Block()
		{
			for (int32 Index = 0; Index < Num; ++Index)
			{
				TryLaunch(Tasks[Index]);
			}
			bLaunched = true;
			const double End = FPlatformTime::Seconds() + 10.0;
			while (NumBlocked.load() < Num && FPlatformTime::Seconds() < End)
			{
				FPlatformProcess::Sleep(0.0005f);
			}
			return NumBlocked.load() == Num;
		}

		// Lets them finish, without waiting.
		void Release()
		{
			ReleaseEvent->Trigger();
		}

		void Unblock()
		{
			Release();
			for (int32 Index = 0; bLaunched && Index < Num; ++Index)
			{
				WaitForTask(Tasks[Index]);
			}
		}

	private:
		const int32 Num;
		std::unique_ptr<FTask[]> Tasks;
		FEventRef ReleaseEvent{EEventMode::ManualReset};
		std::atomic<int32> NumBlocked{0};
		bool bLaunched = false;
	};
}

TEST_F(FSchedulerTest, LaunchedTaskRunsOnAWorkerNotTheGameThread)
{
	std::atomic<bool> bOnWorker{false};
	std::atomic<bool> bOnGameThread{true};
	FTask Task;
	Task.Init(TEXT("Probe"), ETaskPriority::Normal, [&] {
		bOnWorker = FScheduler::Get().IsWorkerThread();
		bOnGameThread = IsInGameThread();
	});
	ASSERT_TRUE(TryLaunch(Task));
	WaitForTask(Task);

	EXPECT_TRUE(bOnWorker);
	EXPECT_FALSE(bOnGameThread);
	EXPECT_TRUE(IsInGameThread());
	EXPECT_FALSE(FScheduler::Get().IsWorkerThread());
}

TEST_F(FSchedulerTest, TaskLifecycleAndRelaunch)
{
	FTask Task;
	EXPECT_TRUE(Task.IsCompleted()) << "a task never initialised counts as done";
	EXPECT_FALSE(TryLaunch(Task)) << "an uninitialised task must not be queued";

	std::atomic<int32> NumRuns{0};
	Task.Init(TEXT("Twice"), [&] { ++NumRuns; });
	EXPECT_TRUE(Task.IsReady());
	EXPECT_FALSE(Task.IsCompleted());
	ASSERT_TRUE(TryLaunch(Task));
	WaitForTask(Task);
	EXPECT_FALSE(TryLaunch(Task)) << "a completed task is launched again only after a new Init";

	Task.Init(TEXT("Twice"), ETaskPriority::BackgroundLow, [&] { ++NumRuns; });
	ASSERT_TRUE(TryLaunch(Task));
	WaitForTask(Task);
	EXPECT_EQ(NumRuns.load(), 2);
	EXPECT_EQ(Task.GetPriority(), ETaskPriority::BackgroundLow);
}

TEST_F(FSchedulerTest, PriorityNamesRoundTrip)
{
	for (int32 Index = 0; Index < int32(ETaskPriority::Count); ++Index)
	{
		ETaskPriority Parsed = ETaskPriority::Count;
		EXPECT_TRUE(ToTaskPriority(ToString(ETaskPriority(Index)), Parsed));
		EXPECT_EQ(Parsed, ETaskPriority(Index));
	}
	ETaskPriority Unchanged = ETaskPriority::High;
	EXPECT_FALSE(ToTaskPriority(TEXT("Urgent"), Unchanged));
	EXPECT_EQ(Unchanged, ETaskPriority::High);
}

// Each pool serves its own priorities: with every worker of one pool blocked, tasks for the
// other pool still run.
TEST_F(FSchedulerTest, EachPoolServesItsOwnPriorities)
{
	struct FCase
	{
		bool bBlockForeground;
		ETaskPriority ProbePriority;
	};
	const FCase Cases[] = {
		{true, ETaskPriority::BackgroundHigh},
		{true, ETaskPriority::BackgroundNormal},
		{true, ETaskPriority::BackgroundLow},
		{false, ETaskPriority::High},
		{false, ETaskPriority::Normal},
	};
	FScheduler::Get().RestartWorkers(2, 2);

	for (const FCase& Case : Cases)
	{
		FWorkerBlockers Blockers(Case.bBlockForeground ? ETaskPriority::High : ETaskPriority::BackgroundNormal, 2);
		ASSERT_TRUE(Blockers.Block());

		std::atomic<bool> bProbeRan{false};
		FTask Probe;
		Probe.Init(TEXT("Probe"), Case.ProbePriority, [&] { bProbeRan = true; });
		TryLaunch(Probe);
		EXPECT_TRUE(WaitFor(bProbeRan)) << int32(Case.ProbePriority) << " did not run while the other pool was busy";

		Blockers.Unblock();
		WaitForTask(Probe);
	}
}

// A foreground task seen completed has freed its worker: foreground work launched right after is
// that worker's, and a background worker does not take it as if its pool were busy (it would
// then hold the background worker while background tasks wait). The worker is held between the
// completion and the release of the task's captures, whose destructor waits here.
TEST_F(FSchedulerTest, AForegroundWorkerIsFreeOnceItsTaskReadsCompleted)
{
	FScheduler::Get().RestartWorkers(1, 1);

	struct FHoldOnDestroy
	{
		FEvent* Gate;
		std::atomic<bool>* bReached;
		FHoldOnDestroy(FEvent* InGate, std::atomic<bool>* InReached) : Gate(InGate), bReached(InReached) {}
		FHoldOnDestroy(FHoldOnDestroy&& Other) : Gate(std::exchange(Other.Gate, nullptr)), bReached(Other.bReached) {}
		FHoldOnDestroy(const FHoldOnDestroy&) = delete;
		~FHoldOnDestroy()
		{
			if (Gate)
			{
				*bReached = true;
				Gate->Wait();
			}
		}
	};
	FEventRef Gate{EEventMode::ManualReset};
	std::atomic<bool> bWorkerHeld{false};
	FTask Held;
	Held.Init(TEXT("Held"), ETaskPriority::High, [Hold = FHoldOnDestroy(Gate.Get(), &bWorkerHeld)] {});
	ASSERT_TRUE(TryLaunch(Held));
	ASSERT_TRUE(WaitFor(bWorkerHeld));
	ASSERT_TRUE(Held.IsCompleted());

	FEventRef Release{EEventMode::ManualReset};
	FTask ForegroundWork;
	ForegroundWork.Init(TEXT("Foreground"), ETaskPriority::High, [&Release] { Release->Wait(); });
	ASSERT_TRUE(TryLaunch(ForegroundWork));
	std::atomic<bool> bProbeRan{false};
	FTask Probe;
	Probe.Init(TEXT("Probe"), ETaskPriority::BackgroundNormal, [&] { bProbeRan = true; });
	TryLaunch(Probe);
	EXPECT_TRUE(WaitFor(bProbeRan, 2.0)) << "the background worker took foreground work meant for a free foreground worker";

	Gate->Trigger();
	Release->Trigger();
	WaitForTask(Probe);
	WaitForTask(ForegroundWork);
}

TEST_F(FSchedulerTest, QueuedTasksSurviveStoppedWorkersAndCanBeCancelled)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.StopWorkers();
	ASSERT_EQ(Scheduler.GetNumWorkers(), 0u);

	constexpr int32 NumTasks = 64;
	std::atomic<int32> NumRuns{0};
	std::unique_ptr<FTask[]> Tasks(new FTask[NumTasks]);
	for (int32 Index = 0; Index < NumTasks; ++Index)
	{
		Tasks[Index].Init(TEXT("Queued"), Index % 2 ? ETaskPriority::Normal : ETaskPriority::BackgroundLow, [&] { ++NumRuns; });
		ASSERT_TRUE(TryLaunch(Tasks[Index]));
	}
	FPlatformProcess::Sleep(0.01f);
	EXPECT_EQ(NumRuns.load(), 0) << "nothing runs without workers";

	EXPECT_TRUE(Tasks[0].TryCancel());
	EXPECT_TRUE(Tasks[0].WasCanceled());
	EXPECT_TRUE(Tasks[0].IsCompleted());
	EXPECT_FALSE(Tasks[0].TryCancel());

	Scheduler.StartWorkers(1, 1);
	for (int32 Index = 0; Index < NumTasks; ++Index)
	{
		WaitForTask(Tasks[Index]);
	}
	EXPECT_EQ(NumRuns.load(), NumTasks - 1);
	EXPECT_FALSE(Tasks[1].WasCanceled());
}

TEST_F(FSchedulerTest, RetractionRunsAQueuedTaskOnTheCaller)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.StopWorkers();

	std::atomic<bool> bRanOnGameThread{false};
	FTask Task;
	Task.Init(TEXT("Retracted"), ETaskPriority::BackgroundLow, [&] { bRanOnGameThread = IsInGameThread(); });
	TryLaunch(Task);
	EXPECT_TRUE(Scheduler.TryRetractAndExecute(Task));
	EXPECT_TRUE(Task.IsCompleted());
	EXPECT_TRUE(bRanOnGameThread);
	EXPECT_FALSE(Scheduler.TryRetractAndExecute(Task)) << "a completed task cannot be taken back";
}

// Worker counts change under load: a producer keeps launching while the pools restart with
// (1, 1) and with (2, 6), tasks complete between every two restarts, and every task runs
// exactly once.
TEST_F(FSchedulerTest, RestartWhileTasksKeepRunning)
{
	struct FCounts
	{
		uint32 Foreground;
		uint32 Background;
	};
	const FCounts Restarts[] = {{1, 1}, {2, 6}, {1, 1}, {2, 6}};

	FScheduler& Scheduler = FScheduler::Get();
	constexpr int32 MaxInFlight = 256;
	std::atomic<int32> NumRuns{0};
	std::atomic<int32> NumLaunched{0};
	std::atomic<bool> bStopProducing{false};
	std::vector<std::unique_ptr<FTask>> Tasks;

	std::thread Producer([&] {
		for (int32 Index = 0; !bStopProducing.load(); ++Index)
		{
			// Kept a little ahead of the workers, so that work is queued and running at every restart.
			if (NumLaunched.load() - NumRuns.load() >= MaxInFlight)
			{
				std::this_thread::yield();
				continue;
			}
			const ETaskPriority Priority = ETaskPriority(Index % int32(ETaskPriority::Count));
			FTask& Task = *Tasks.emplace_back(std::make_unique<FTask>());
			Task.Init(TEXT("Stream"), Priority, [&] {
				FPlatformProcess::YieldCycles(2000);
				++NumRuns;
			});
			TryLaunch(Task);
			++NumLaunched;
		}
	});

	const auto WaitForProgress = [&NumRuns](int32 AtLeast) {
		const double End = FPlatformTime::Seconds() + 10.0;
		while (NumRuns.load() < AtLeast && FPlatformTime::Seconds() < End)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		return NumRuns.load() >= AtLeast;
	};

	for (const FCounts& Counts : Restarts)
	{
		EXPECT_TRUE(WaitForProgress(NumRuns.load() + 500)) << "tasks stopped running before the restart to (" << Counts.Foreground << ", " << Counts.Background << ")";
		Scheduler.RestartWorkers(Counts.Foreground, Counts.Background);
		EXPECT_EQ(Scheduler.GetNumForegroundWorkers(), Counts.Foreground);
		EXPECT_EQ(Scheduler.GetNumBackgroundWorkers(), Counts.Background);
		EXPECT_EQ(Scheduler.GetNumWorkers(), Counts.Foreground + Counts.Background);
	}
	EXPECT_TRUE(WaitForProgress(NumRuns.load() + 500)) << "tasks stopped running after the last restart";
	bStopProducing = true;
	Producer.join();
	for (const std::unique_ptr<FTask>& Task : Tasks)
	{
		WaitForTask(*Task);
	}
	EXPECT_EQ(NumLaunched.load(), int32(Tasks.size()));
	EXPECT_EQ(NumRuns.load(), NumLaunched.load());
}

TEST_F(FSchedulerTest, WorkersCannotRestartThemselves)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.RestartWorkers(1, 1);
	FTask Task;
	Task.Init(TEXT("SelfRestart"), [&] { FScheduler::Get().RestartWorkers(3, 3); });
	TryLaunch(Task);
	WaitForTask(Task);
	EXPECT_EQ(Scheduler.GetNumForegroundWorkers(), 1u);
	EXPECT_EQ(Scheduler.GetNumBackgroundWorkers(), 1u);
}

// With one worker per pool, a task that waits for tasks it launched can only finish if the
// wait runs them itself.
TEST_F(FSchedulerTest, WaitInsideTheOnlyWorkerDoesNotDeadlock)
{
	const ETaskPriority Priorities[] = {ETaskPriority::High, ETaskPriority::BackgroundLow};
	FScheduler::Get().RestartWorkers(1, 1);

	for (const ETaskPriority Priority : Priorities)
	{
		std::atomic<bool> bInnerOnWorker{false};
		std::atomic<bool> bOuterDone{false};
		UE::Tasks::TTask<int32> Outer = UE::Tasks::Launch(TEXT("Outer"), [&] {
			UE::Tasks::TTask<int32> First = UE::Tasks::Launch(TEXT("First"), [] { return 20; }, Priority);
			UE::Tasks::TTask<int32> Second = UE::Tasks::Launch(TEXT("Second"), [&] {
				bInnerOnWorker = FScheduler::Get().IsWorkerThread();
				return First.GetResult() + 1;
			}, UE::Tasks::Prerequisites(First), Priority);
			const int32 Result = Second.GetResult() * 2;
			bOuterDone = true;
			return Result;
		}, Priority);

		// Polled rather than waited for, so that the test thread never runs the outer task itself.
		ASSERT_TRUE(WaitFor(bOuterDone)) << "nested wait deadlocked at priority " << int32(Priority);
		EXPECT_EQ(Outer.GetResult(), 42);
		EXPECT_TRUE(bInnerOnWorker);
	}
}

// A wait keyed on one object sleeps through the launches and completions of other tasks, and
// wakes when that object is notified.
TEST_F(FSchedulerTest, KeyedWaitSleepsThroughOtherCompletions)
{
	FScheduler& Scheduler = FScheduler::Get();
	constexpr int32 NumOthers = 20000;
	const int32 Key = 0;
	std::atomic<bool> bDone{false};
	std::atomic<int32> NumTests{0};
	int32 NumTestsWhileOthersRan = 0;
	double OthersSeconds = 0.0;

	std::thread Completer([&] {
		// Long past the waiter's spin: it sleeps from here on.
		FPlatformProcess::Sleep(0.05f);
		const int32 NumTestsBefore = NumTests.load();
		const double Start = FPlatformTime::Seconds();
		std::unique_ptr<FTask[]> Tasks(new FTask[NumOthers]);
		for (int32 Index = 0; Index < NumOthers; ++Index)
		{
			Tasks[Index].Init(TEXT("Other"), ETaskPriority::Normal, [] {});
			TryLaunch(Tasks[Index]);
		}
		for (int32 Index = 0; Index < NumOthers; ++Index)
		{
			if (!Scheduler.TryRetractAndExecute(Tasks[Index]))
			{
				WaitForTask(Tasks[Index]);
			}
		}
		OthersSeconds = FPlatformTime::Seconds() - Start;
		NumTestsWhileOthersRan = NumTests.load() - NumTestsBefore;
		bDone = true;
		Scheduler.NotifyWaiters(&Key);
	});

	Scheduler.WaitUntil(&Key, [&] {
		NumTests.fetch_add(1);
		return bDone.load();
	});
	Completer.join();

	EXPECT_TRUE(bDone.load());
	// Only the sleep's safety time-out (20 ms) and a rare spurious wake-up may test it meanwhile;
	// a wake-up per completion would test it hundreds of times.
	EXPECT_LE(NumTestsWhileOthersRan, 4 + 2 * int32(OthersSeconds / 0.02)) << "over " << OthersSeconds << " s";
}

// The fire-and-forget form: a task on the heap that its own runnable releases.
TEST_F(FSchedulerTest, HeapTaskReleasedByItsRunnable)
{
	struct FCountedTask : FTask
	{
		explicit FCountedTask(std::atomic<int32>& InNumAlive)
			: NumAlive(InNumAlive)
		{
			++NumAlive;
		}

		~FCountedTask()
		{
			--NumAlive;
		}

		std::atomic<int32>& NumAlive;
	};

	std::atomic<int32> NumAlive{0};
	std::atomic<int32> NumRuns{0};
	for (int32 Index = 0; Index < 100; ++Index)
	{
		FCountedTask* Task = new FCountedTask(NumAlive);
		Task->Init(TEXT("FireAndForget"), ETaskPriority::BackgroundLow, [&NumRuns, Deleter = TDeleter<FCountedTask>(Task)] { ++NumRuns; });
		TryLaunch(*Task);
	}
	const double End = FPlatformTime::Seconds() + 10.0;
	while ((NumRuns.load() < 100 || NumAlive.load() > 0) && FPlatformTime::Seconds() < End)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	EXPECT_EQ(NumRuns.load(), 100);
	EXPECT_EQ(NumAlive.load(), 0) << "every task is deleted once it has run";
}

// When every foreground worker is busy, a background worker takes foreground work: a loop from
// the game thread counts both pools' workers, so both pools must run its tasks.
TEST_F(FSchedulerTest, IdleBackgroundWorkersTakeForegroundWorkWhenItsPoolIsBusy)
{
	FScheduler::Get().RestartWorkers(1, 2);
	FWorkerBlockers Blocker(ETaskPriority::High);
	ASSERT_TRUE(Blocker.Block());

	for (const ETaskPriority Priority : {ETaskPriority::High, ETaskPriority::Normal})
	{
		std::atomic<bool> bProbeRan{false};
		FTask Probe;
		Probe.Init(TEXT("Probe"), Priority, [&] { bProbeRan = true; });
		TryLaunch(Probe);
		EXPECT_TRUE(WaitFor(bProbeRan)) << "priority " << int32(Priority) << " waited for the busy foreground pool";
		WaitForTask(Probe);
	}
	Blocker.Unblock();
}

// As many tasks as there are workers, each waiting until all have started, launched while every
// worker sleeps: they all run at once only when the workers of the pool they are not meant for take
// them too, woken for them. Background tasks on foreground workers, foreground tasks on background
// workers.
TEST_F(FSchedulerTest, AWorkerWithNothingOfItsPoolToRunTakesTheOtherPoolsWork)
{
	struct FCase
	{
		uint32 NumForeground;
		uint32 NumBackground;
		ETaskPriority Priority;
	};
	const FCase Cases[] = {
		{1, 1, ETaskPriority::BackgroundNormal},
		{2, 1, ETaskPriority::BackgroundLow},
		{3, 2, ETaskPriority::BackgroundHigh},
		{1, 2, ETaskPriority::High},
	};
	static std::atomic<int32> GNumSleeps{0};
	FScheduler::OnWorkerSleepsForTests.store(+[] { ++GNumSleeps; });
	for (const FCase& Case : Cases)
	{
		const int32 NumWorkers = int32(Case.NumForeground + Case.NumBackground);
		const int32 NumSleepsAtRestart = GNumSleeps.load();
		FScheduler::Get().RestartWorkers(Case.NumForeground, Case.NumBackground);
		const double SleepDeadline = FPlatformTime::Seconds() + 10.0;
		while (GNumSleeps.load() - NumSleepsAtRestart < NumWorkers && FPlatformTime::Seconds() < SleepDeadline)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		FPlatformProcess::Sleep(0.01f);

		std::atomic<int32> NumStarted{0};
		std::atomic<int32> NumMet{0};
		std::unique_ptr<FTask[]> Tasks(new FTask[NumWorkers]);
		for (int32 Index = 0; Index < NumWorkers; ++Index)
		{
			Tasks[Index].Init(TEXT("AllAtOnce"), Case.Priority, [&NumStarted, &NumMet, NumWorkers] {
				++NumStarted;
				const double End = FPlatformTime::Seconds() + 5.0;
				while (NumStarted.load() < NumWorkers && FPlatformTime::Seconds() < End)
				{
					_mm_pause();
				}
				NumMet += NumStarted.load() == NumWorkers ? 1 : 0;
			});
			TryLaunch(Tasks[Index]);
		}
		for (int32 Index = 0; Index < NumWorkers; ++Index)
		{
			WaitForTask(Tasks[Index]);
		}
		EXPECT_EQ(NumMet.load(), NumWorkers) << Case.NumForeground << " foreground and " << Case.NumBackground << " background workers, priority "
			<< int32(Case.Priority) << ": the other pool's workers did not take the tasks";
	}
	FScheduler::OnWorkerSleepsForTests.store(nullptr);
}

// A foreground worker busy with a backlog of background tasks takes a foreground task launched
// meanwhile before its next background task: the foreground task waits for the background tasks
// running when it came, not for the backlog.
TEST_F(FSchedulerTest, ForegroundWorkRunsBetweenTheBackgroundTasksOfAForegroundWorker)
{
	FScheduler::Get().RestartWorkers(1, 1);
	constexpr int32 NumBackground = 400;
	constexpr double BackgroundSeconds = 1e-3;
	std::atomic<int32> NumBackgroundStarted{0};
	std::unique_ptr<FTask[]> Tasks(new FTask[NumBackground]);
	for (int32 Index = 0; Index < NumBackground; ++Index)
	{
		Tasks[Index].Init(TEXT("Backlog"), ETaskPriority::BackgroundNormal, [&NumBackgroundStarted] {
			++NumBackgroundStarted;
			const double End = FPlatformTime::Seconds() + BackgroundSeconds;
			while (FPlatformTime::Seconds() < End)
			{
				_mm_pause();
			}
		});
		TryLaunch(Tasks[Index]);
	}
	// Both workers in the backlog.
	const double Deadline = FPlatformTime::Seconds() + 10.0;
	while (NumBackgroundStarted.load() < 8 && FPlatformTime::Seconds() < Deadline)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	const int32 NumStartedAtLaunch = NumBackgroundStarted.load();
	std::atomic<int32> NumStartedBefore{-1};
	FTask Foreground;
	Foreground.Init(TEXT("Foreground"), ETaskPriority::High, [&] { NumStartedBefore = NumBackgroundStarted.load(); });
	TryLaunch(Foreground);
	WaitForTask(Foreground);
	// Each worker may start one more background task as the launch comes; a preempted worker a few.
	EXPECT_LE(NumStartedBefore.load() - NumStartedAtLaunch, 6) << "the foreground task waited behind the background backlog";
	for (int32 Index = 0; Index < NumBackground; ++Index)
	{
		if (!FScheduler::Get().TryRetractAndExecute(Tasks[Index]))
		{
			WaitForTask(Tasks[Index]);
		}
	}
}

// A background worker that took a foreground task because the foreground pool was busy stays with
// that pool's queued tasks: the one below is queued (without a wake-up, so nobody is told) once the
// foreground worker is free again and has fallen asleep, and the helper must take it rather than
// leave it to a worker that would join only after a wake-up.
TEST_F(FSchedulerTest, BackgroundHelperStaysWithForegroundWorkWhileItsPoolSleeps)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.RestartWorkers(1, 1);
	FWorkerBlockers Blocker(ETaskPriority::High);
	ASSERT_TRUE(Blocker.Block());

	std::atomic<bool> bLastRan{false};
	FTask Last;
	Last.Init(TEXT("Last"), ETaskPriority::High, [&] { bLastRan = true; });
	FTask First;
	First.Init(TEXT("First"), ETaskPriority::High, [&] {
		Blocker.Unblock();
		// The foreground worker finds nothing and goes to sleep.
		FPlatformProcess::Sleep(0.02f);
		TryLaunch(Last, EQueuePreference::DefaultPreference, false);
	});
	TryLaunch(First);
	WaitForTask(First);
	EXPECT_TRUE(WaitFor(bLastRan, 5.0)) << "the helper left the last task to the sleeping foreground worker";
	Scheduler.TryRetractAndExecute(Last);
	WaitForTask(Last);
}

// The one background worker runs a task that launches itself again, into that worker's own queue,
// which therefore never empties; a task of the same priority queued by another thread must still run.
TEST_F(FSchedulerTest, AWorkerWhoseOwnQueueNeverEmptiesStillServesOtherQueues)
{
	FScheduler::Get().RestartWorkers(1, 1);
	struct FRelauncher
	{
		std::atomic<bool> bStop{false};
		std::atomic<int32> NumRuns{0};
		std::atomic<int32> NumLive{0};

		void Launch()
		{
			++NumLive;
			UE::Tasks::Launch(TEXT("Relauncher"), [this] {
				++NumRuns;
				FPlatformProcess::Sleep(0.0002f);
				if (!bStop.load())
				{
					Launch();
				}
				--NumLive;
			}, ETaskPriority::BackgroundLow);
		}
	};
	FRelauncher Relauncher;
	Relauncher.Launch();
	const double End = FPlatformTime::Seconds() + 10.0;
	while (Relauncher.NumRuns.load() < 3 && FPlatformTime::Seconds() < End)
	{
		FPlatformProcess::Sleep(0.0005f);
	}

	std::atomic<bool> bProbeRan{false};
	FTask Probe;
	Probe.Init(TEXT("Probe"), ETaskPriority::BackgroundLow, [&] { bProbeRan = true; });
	TryLaunch(Probe);
	EXPECT_TRUE(WaitFor(bProbeRan, 5.0)) << "a task of another thread's queue starved behind the worker's own";
	Relauncher.bStop = true;
	while (Relauncher.NumLive.load() != 0)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	WaitForTask(Probe);
}

// Two foreground tasks that each wait for the other to start, queued while the one foreground
// worker is busy and the background worker asleep (launched without a wake-up, so nobody is told).
// When the foreground worker takes the first, the second is the background worker's to help with:
// it must be woken for it, not left asleep until the first gives up.
TEST_F(FSchedulerTest, ForegroundWorkerGoingBusyWakesABackgroundHelper)
{
	FScheduler::Get().RestartWorkers(1, 1);
	FWorkerBlockers Blocker(ETaskPriority::High);
	ASSERT_TRUE(Blocker.Block());
	// The background worker finds nothing it may take and goes to sleep.
	FPlatformProcess::Sleep(0.02f);

	std::atomic<int32> NumStarted{0};
	std::atomic<int32> NumTimedOut{0};
	FTask Pair[2];
	for (FTask& Task : Pair)
	{
		Task.Init(TEXT("Pair"), ETaskPriority::High, [&] {
			++NumStarted;
			const double End = FPlatformTime::Seconds() + 5.0;
			while (NumStarted.load() < 2 && FPlatformTime::Seconds() < End)
			{
				FPlatformProcess::Sleep(0.0005f);
			}
			NumTimedOut += NumStarted.load() < 2 ? 1 : 0;
		});
		TryLaunch(Task, EQueuePreference::DefaultPreference, false);
	}
	Blocker.Unblock();
	WaitForTask(Pair[0]);
	WaitForTask(Pair[1]);
	EXPECT_EQ(NumTimedOut.load(), 0) << "the second task waited for the foreground worker instead of a background helper";
}

// A background worker that helps the busy foreground pool moves part of what it finds into its own
// queue. If the foreground worker finishes and falls asleep while those tasks are in transit, it
// must be woken once they are queued again: the background worker leaves them to it, as it is idle.
TEST_F(FSchedulerTest, TasksMovedWhileTheirPoolFellAsleepStillRun)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.RestartWorkers(1, 1);

	// Both workers busy, so that the background worker meets the foreground tasks below straight
	// from a task of its own (a worker just woken passes wake-ups on, which would hide the fault).
	FWorkerBlockers ForegroundBlocker(ETaskPriority::High);
	FWorkerBlockers BackgroundBlocker(ETaskPriority::BackgroundNormal);
	ASSERT_TRUE(ForegroundBlocker.Block());
	ASSERT_TRUE(BackgroundBlocker.Block());

	FTask Moved[3];
	for (FTask& Task : Moved)
	{
		Task.Init(TEXT("Moved"), ETaskPriority::Normal, [] {});
		TryLaunch(Task);
	}
	// The background worker takes the first and moves the second; meanwhile the foreground worker
	// is let go, runs the third, finds nothing more and sleeps.
	static FTask* GLast = nullptr;
	static FWorkerBlockers* GForegroundBlocker = nullptr;
	GLast = &Moved[2];
	GForegroundBlocker = &ForegroundBlocker;
	FScheduler::OnTasksInTransitForTests.store(+[] {
		FScheduler::OnTasksInTransitForTests.store(nullptr);
		GForegroundBlocker->Release();
		while (!GLast->IsCompleted())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		FPlatformProcess::Sleep(0.02f);
	});
	BackgroundBlocker.Release();

	const bool bAllRan = Scheduler.WaitUntil([&Moved] { return Moved[0].IsCompleted() && Moved[1].IsCompleted() && Moved[2].IsCompleted(); }, 5.0);
	EXPECT_TRUE(bAllRan) << "a moved task stayed queued while every worker slept";
	EXPECT_EQ(FScheduler::OnTasksInTransitForTests.load(), nullptr) << "no task was moved between queues";
	FScheduler::OnTasksInTransitForTests.store(nullptr);
	ForegroundBlocker.Release();
	if (!bAllRan)
	{
		// New workers find what was stranded, which must end before it leaves scope.
		Scheduler.RestartWorkers(1, 1);
	}
	for (FTask& Task : Moved)
	{
		WaitForTask(Task);
	}
	ForegroundBlocker.Unblock();
	BackgroundBlocker.Unblock();
}

// A task of a test that checks every task ends exactly once, with how often its body ran.
struct FCountedTaskSlot
{
	FTask Task;
	std::atomic<int32> NumRuns{0};
};

// Starts NumThreads threads, each launching its own run of NumPerThread slots in order, each task
// counting its runs; NumLaunched[Thread] says how many of a thread's tasks are launched. Launch
// launches one task (given with its index in its thread's run).
template <typename LaunchType>
std::vector<std::thread> StartCountedLaunchers(FCountedTaskSlot* Slots, int32 NumThreads, int32 NumPerThread, const TCHAR* Name,
	std::atomic<int32>* NumLaunched, LaunchType Launch)
{
	std::vector<std::thread> Launchers;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		Launchers.emplace_back([=] {
			for (int32 Index = 0; Index < NumPerThread; ++Index)
			{
				FCountedTaskSlot& Slot = Slots[Thread * NumPerThread + Index];
				Slot.Task.Init(Name, ETaskPriority(Index % int32(ETaskPriority::Count)), [&Slot] { ++Slot.NumRuns; });
				Launch(Slot.Task, Index);
				NumLaunched[Thread].store(Index + 1);
			}
		});
	}
	return Launchers;
}

// Several threads launch at once while the test thread takes some tasks back and cancels others,
// and workers take the rest (moving batches between queues): every task ends exactly once, run
// or cancelled, and a cancelled one never runs.
TEST_F(FSchedulerTest, ConcurrentLaunchRetractAndCancelRunEveryTaskOnce)
{
	constexpr int32 NumThreads = 4;
	constexpr int32 NumPerThread = 2000;
	std::unique_ptr<FCountedTaskSlot[]> Slots(new FCountedTaskSlot[NumThreads * NumPerThread]);
	std::atomic<int32> NumLaunched[NumThreads] = {};
	std::vector<std::thread> Launchers = StartCountedLaunchers(Slots.get(), NumThreads, NumPerThread, TEXT("Stress"), NumLaunched,
		[](FTask& Task, int32) { TryLaunch(Task); });

	FScheduler& Scheduler = FScheduler::Get();
	int32 NumCancelled = 0;
	for (int32 Index = 0; Index < NumPerThread; ++Index)
	{
		for (int32 Thread = 0; Thread < NumThreads; ++Thread)
		{
			// Only launched tasks are taken back.
			while (NumLaunched[Thread].load() <= Index)
			{
				std::this_thread::yield();
			}
			FCountedTaskSlot& Slot = Slots[Thread * NumPerThread + Index];
			if (Index % 3 == 0)
			{
				NumCancelled += Slot.Task.TryCancel() ? 1 : 0;
			}
			else if (Index % 3 == 1)
			{
				Scheduler.TryRetractAndExecute(Slot.Task);
			}
		}
	}
	for (std::thread& Launcher : Launchers)
	{
		Launcher.join();
	}

	int32 NumWrong = 0;
	int32 NumSeenCancelled = 0;
	for (int32 Index = 0; Index < NumThreads * NumPerThread; ++Index)
	{
		FCountedTaskSlot& Slot = Slots[Index];
		WaitForTask(Slot.Task);
		const bool bCancelled = Slot.Task.WasCanceled();
		NumSeenCancelled += bCancelled ? 1 : 0;
		NumWrong += Slot.NumRuns.load() != (bCancelled ? 0 : 1) ? 1 : 0;
	}
	EXPECT_EQ(NumWrong, 0);
	EXPECT_EQ(NumSeenCancelled, NumCancelled);
}

// Tasks taken back in any order leave holes among the ones still queued, and a launcher's queue
// outgrows its first size while nothing takes from it. Every task still queued must stay where a
// retraction finds it, however the queue was reorganised meanwhile, and run exactly once.
TEST_F(FSchedulerTest, RetractionsInAnyOrderAmongQueuedTasksRunEveryTaskOnce)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.StopWorkers();

	constexpr int32 NumRounds = 12;
	constexpr int32 NumPerRound = 1000;
	std::unique_ptr<FCountedTaskSlot[]> Slots(new FCountedTaskSlot[NumRounds * NumPerRound]);
	// Kept: every seventh task stays queued; the others are taken back newest first, oldest
	// first or from the middle out, depending on the round.
	auto IsKept = [](int32 Index) { return Index % 7 == 0; };
	for (int32 Round = 0; Round < NumRounds; ++Round)
	{
		FCountedTaskSlot* const RoundSlots = &Slots[Round * NumPerRound];
		for (int32 Index = 0; Index < NumPerRound; ++Index)
		{
			FCountedTaskSlot& Slot = RoundSlots[Index];
			Slot.Task.Init(TEXT("Held"), Round % 2 ? ETaskPriority::BackgroundNormal : ETaskPriority::Normal, [&Slot] { ++Slot.NumRuns; });
			ASSERT_TRUE(TryLaunch(Slot.Task));
		}
		for (int32 Step = 0; Step < NumPerRound; ++Step)
		{
			const int32 Index = Round % 3 == 0 ? NumPerRound - 1 - Step
				: Round % 3 == 1               ? Step
											   : (Step % 2 ? NumPerRound / 2 + Step / 2 : NumPerRound / 2 - 1 - Step / 2);
			if (!IsKept(Round * NumPerRound + Index))
			{
				EXPECT_TRUE(Scheduler.TryRetractAndExecute(RoundSlots[Index].Task)) << "round " << Round << ", task " << Index;
			}
		}
	}
	// Some of the kept ones are taken back too, long after their queue made room around them.
	for (int32 Index = 0; Index < NumRounds * NumPerRound; Index += 7 * 5)
	{
		EXPECT_TRUE(Scheduler.TryRetractAndExecute(Slots[Index].Task)) << "kept task " << Index;
	}

	Scheduler.StartWorkers(1, 1);
	int32 NumWrong = 0;
	for (int32 Index = 0; Index < NumRounds * NumPerRound; ++Index)
	{
		WaitForTask(Slots[Index].Task);
		NumWrong += Slots[Index].NumRuns.load() != 1 ? 1 : 0;
	}
	EXPECT_EQ(NumWrong, 0);
}

// A waiter may reach for a task while its launcher is still queueing it: the retraction must
// neither lose the task nor run it twice, whoever (waiter or worker) gets it.
TEST_F(FSchedulerTest, RetractionRacingTheLaunchRunsEveryTaskOnce)
{
	constexpr int32 NumTasks = 20000;
	std::unique_ptr<FCountedTaskSlot[]> Slots(new FCountedTaskSlot[NumTasks]);
	// The task the waiter is trying to take back; each is launched only once the waiter tries it.
	std::atomic<int32> Trying{-1};
	std::thread Launcher([&] {
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			while (Trying.load() < Index)
			{
				_mm_pause();
			}
			FCountedTaskSlot& Slot = Slots[Index];
			Slot.Task.Init(TEXT("Raced"), ETaskPriority(Index % int32(ETaskPriority::Count)), [&Slot] { ++Slot.NumRuns; });
			TryLaunch(Slot.Task);
		}
	});
	FScheduler& Scheduler = FScheduler::Get();
	for (int32 Index = 0; Index < NumTasks; ++Index)
	{
		// Tried before, during and after the launch, until someone has run it.
		Trying.store(Index);
		while (Slots[Index].NumRuns.load() == 0)
		{
			Scheduler.TryRetractAndExecute(Slots[Index].Task);
		}
	}
	Launcher.join();

	int32 NumWrong = 0;
	for (int32 Index = 0; Index < NumTasks; ++Index)
	{
		WaitForTask(Slots[Index].Task);
		NumWrong += Slots[Index].NumRuns.load() != 1 ? 1 : 0;
	}
	EXPECT_EQ(NumWrong, 0);
}

// Tasks launched unshared (claimed with a plain store) from several threads, while the test thread
// reaches for them newest first as workers take them oldest first: most reaches find a task a
// worker already took, which is told without the queue's lock. Each must run exactly once, and
// each launch must wake a worker when all sleep (the test thread takes back only every other one).
TEST_F(FSchedulerTest, UnsharedLaunchesRunEveryTaskOnceWhoeverTakesThem)
{
	constexpr int32 NumThreads = 3;
	constexpr int32 NumPerThread = 4000;
	std::unique_ptr<FCountedTaskSlot[]> Slots(new FCountedTaskSlot[NumThreads * NumPerThread]);
	std::atomic<int32> NumLaunched[NumThreads] = {};
	std::vector<std::thread> Launchers = StartCountedLaunchers(Slots.get(), NumThreads, NumPerThread, TEXT("Unshared"), NumLaunched,
		[](FTask& Task, int32 Index)
		{
			if (Index % 500 == 0 && Index > 0)
			{
				// Long enough for idle workers to fall asleep before the next launch.
				FPlatformProcess::Sleep(0.002f);
			}
			FScheduler::Get().LaunchUnshared(Task);
		});
	FScheduler& Scheduler = FScheduler::Get();
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		for (int32 Index = NumPerThread - 1; Index >= 0; Index -= 2)
		{
			while (NumLaunched[Thread].load() <= Index)
			{
				std::this_thread::yield();
			}
			Scheduler.TryRetractAndExecute(Slots[Thread * NumPerThread + Index].Task);
		}
	}
	for (std::thread& Launcher : Launchers)
	{
		Launcher.join();
	}

	int32 NumWrong = 0;
	for (int32 Index = 0; Index < NumThreads * NumPerThread; ++Index)
	{
		FCountedTaskSlot& Slot = Slots[Index];
		// Bounded: a launch that woke nobody while every worker slept would hang here.
		NumWrong += Scheduler.WaitUntil([&Slot] { return Slot.Task.IsCompleted(); }, 10.0) && Slot.NumRuns.load() == 1 ? 0 : 1;
	}
	EXPECT_EQ(NumWrong, 0);
}

// A background worker helping the busy foreground pool moves batches of a launcher's tasks into its
// own queue, while the launcher takes tasks back newest first: from its own queue, from the
// worker's, or not at all while they are in transit. The worker's ring fills with the holes those
// retractions leave, so later batches must make room around them. Every task runs exactly once.
TEST_F(FSchedulerTest, TasksMovedInBatchesRunOnceWhereverTheyAreTakenBack)
{
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.RestartWorkers(1, 1);
	FWorkerBlockers Blocker(ETaskPriority::High);
	ASSERT_TRUE(Blocker.Block());

	static std::atomic<int32> GNumMoves{0};
	GNumMoves.store(0);
	// Holds each batch in transit for a moment, so that retractions meet it there too.
	FScheduler::OnTasksInTransitForTests.store(+[] {
		++GNumMoves;
		FPlatformProcess::Sleep(0.0001f);
	});
	constexpr int32 NumRounds = 8;
	constexpr int32 NumPerRound = 1500;
	std::unique_ptr<FCountedTaskSlot[]> Slots(new FCountedTaskSlot[NumRounds * NumPerRound]);
	int32 NumWrong = 0;
	for (int32 Round = 0; Round < NumRounds; ++Round)
	{
		FCountedTaskSlot* const RoundSlots = &Slots[Round * NumPerRound];
		for (int32 Index = 0; Index < NumPerRound; ++Index)
		{
			FCountedTaskSlot& Slot = RoundSlots[Index];
			Slot.Task.Init(TEXT("Batched"), ETaskPriority::Normal, [&Slot] { ++Slot.NumRuns; });
			TryLaunch(Slot.Task);
		}
		// Every third task is left to the worker, so that the worker's ring keeps some between holes.
		for (int32 Index = NumPerRound - 1; Index >= 0; --Index)
		{
			if (Index % 3 != 0)
			{
				Scheduler.TryRetractAndExecute(RoundSlots[Index].Task);
			}
		}
		for (int32 Index = 0; Index < NumPerRound; ++Index)
		{
			FCountedTaskSlot& Slot = RoundSlots[Index];
			// Bounded: a task lost from a ring would never complete.
			const bool bCompleted = Scheduler.WaitUntil([&Slot] { return Slot.Task.IsCompleted(); }, 10.0);
			NumWrong += bCompleted && Slot.NumRuns.load() == 1 ? 0 : 1;
		}
	}
	FScheduler::OnTasksInTransitForTests.store(nullptr);
	EXPECT_EQ(NumWrong, 0);
	EXPECT_GT(GNumMoves.load(), 0) << "no batch was moved between queues";
}

// Retractions claim a task's slot without the queue's lock, racing the workers that take from the
// same ring (moving batches into their own queues), each other, and the launcher, which packs its
// ring around the holes and grows it while they reach into it. Each case sets who reaches for the
// tasks: the launcher itself, other threads from both ends, or all of them at once. Every task
// runs exactly once and none is lost.
TEST_F(FSchedulerTest, RetractionsRacingTakersAndRingMovesRunEveryTaskOnce)
{
	struct FCase
	{
		const char* Name;
		bool bLauncherRetracts;
		int32 NumOthers;
	};
	const FCase Cases[] = {
		{"the launcher alone, newest first", true, 0},
		{"two other threads, oldest and newest first", false, 2},
		{"the launcher and two other threads", true, 2},
	};
	FScheduler& Scheduler = FScheduler::Get();
	Scheduler.RestartWorkers(2, 2);
	constexpr int32 NumBursts = 12;
	constexpr int32 NumPerBurst = 700;
	constexpr int32 NumTasks = NumBursts * NumPerBurst;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::unique_ptr<FCountedTaskSlot[]> Slots(new FCountedTaskSlot[NumTasks]);
		std::atomic<int32> NumLaunched{0};
		std::atomic<bool> bLaunched{false};
		std::vector<std::thread> Others;
		for (int32 Other = 0; Other < Case.NumOthers; ++Other)
		{
			Others.emplace_back([&, Other] {
				int32 Next = 0;
				while (!bLaunched.load() || Next < NumTasks)
				{
					const int32 Num = NumLaunched.load();
					if (Other == 0)
					{
						// Oldest first, every other task, where the workers take.
						for (; Next < Num; Next += 2)
						{
							Scheduler.TryRetractAndExecute(Slots[Next].Task);
						}
						if (bLaunched.load() && Next >= Num)
						{
							break;
						}
					}
					else
					{
						// The newest few, again and again, where the launcher packs and grows its ring.
						for (int32 Index = Num - 1; Index >= 0 && Index >= Num - 48; Index -= 3)
						{
							Scheduler.TryRetractAndExecute(Slots[Index].Task);
						}
						if (bLaunched.load())
						{
							break;
						}
					}
					std::this_thread::yield();
				}
			});
		}
		for (int32 Burst = 0; Burst < NumBursts; ++Burst)
		{
			FCountedTaskSlot* const BurstSlots = &Slots[Burst * NumPerBurst];
			for (int32 Index = 0; Index < NumPerBurst; ++Index)
			{
				FCountedTaskSlot& Slot = BurstSlots[Index];
				// Some tasks take a while, so that the queues fill beyond their first size.
				const int32 NumPauses = Index % 16 == 0 ? 2000 : 0;
				Slot.Task.Init(TEXT("Claimed"), Index % 2 ? ETaskPriority::BackgroundNormal : ETaskPriority::Normal, [&Slot, NumPauses] {
					for (int32 Pause = 0; Pause < NumPauses; ++Pause)
					{
						_mm_pause();
					}
					++Slot.NumRuns;
				});
				ASSERT_TRUE(TryLaunch(Slot.Task));
				NumLaunched.store(Burst * NumPerBurst + Index + 1);
			}
			if (Case.bLauncherRetracts)
			{
				// Newest first, two of every three: holes the next bursts make room around.
				for (int32 Index = NumPerBurst - 1; Index >= 0; --Index)
				{
					if (Index % 3 != 0)
					{
						Scheduler.TryRetractAndExecute(BurstSlots[Index].Task);
					}
				}
			}
		}
		bLaunched.store(true);
		for (std::thread& Other : Others)
		{
			Other.join();
		}
		int32 NumWrong = 0;
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			FCountedTaskSlot& Slot = Slots[Index];
			// Bounded: a task lost from a ring would never complete.
			const bool bCompleted = Scheduler.WaitUntil([&Slot] { return Slot.Task.IsCompleted(); }, 10.0);
			NumWrong += bCompleted && Slot.NumRuns.load() == 1 ? 0 : 1;
		}
		EXPECT_EQ(NumWrong, 0);
	}
}

// As many blocking tasks as a pool has workers must all run at once, whatever state the workers
// were in (spinning, asleep, just finished) when they were launched: no launch may be left
// queued behind busy workers while another sleeps.
TEST_F(FSchedulerTest, AsManyTasksAsWorkersAllRunAtOnce)
{
	constexpr uint32 NumForeground = 4;
	FScheduler::Get().RestartWorkers(NumForeground, 1);
	for (int32 Round = 0; Round < 20; ++Round)
	{
		std::atomic<int32> NumStarted{0};
		std::atomic<int32> NumTimedOut{0};
		FTask Tasks[NumForeground];
		for (FTask& Task : Tasks)
		{
			Task.Init(TEXT("Barrier"), ETaskPriority::Normal, [&] {
				++NumStarted;
				const double End = FPlatformTime::Seconds() + 10.0;
				while (NumStarted.load() < int32(NumForeground))
				{
					if (FPlatformTime::Seconds() > End)
					{
						++NumTimedOut;
						return;
					}
					std::this_thread::yield();
				}
			});
			TryLaunch(Task);
		}
		for (FTask& Task : Tasks)
		{
			WaitForTask(Task);
		}
		ASSERT_EQ(NumTimedOut.load(), 0) << "round " << Round << ": only " << NumStarted.load() << " tasks ran at once";
		// Let the workers go idle or to sleep between rounds, for different starting states.
		FPlatformProcess::Sleep(Round % 2 ? 0.0f : 0.001f);
	}
}

// Pairs of tasks that each wait for the other to start, launched from a thread that never helps,
// at a delay after the last pair ended that moves in small steps across the idle workers' spin
// and their way into sleep. Whenever a launch meets a worker between its last look for work and
// its sleep, or a woken or spinning worker that stops looking as it takes the pair's first task,
// one of the two must see the other: else the second task stays queued while its pool's other
// worker sleeps, and the first waits for it for good.
TEST_F(FSchedulerTest, LaunchesMeetingWorkersOnTheirWayToSleepAllRun)
{
	FScheduler::Get().RestartWorkers(2, 2);
	constexpr int32 NumRounds = 600;
	constexpr int32 NumDelays = 60;
	for (int32 Round = 0; Round < NumRounds; ++Round)
	{
		// 0 to 177 us, beyond the idle spin, both pools in turn.
		const double Delay = double(Round % NumDelays) * 3e-6;
		const ETaskPriority Priority = (Round / NumDelays) % 2 ? ETaskPriority::BackgroundNormal : ETaskPriority::Normal;
		const double LaunchAt = FPlatformTime::Seconds() + Delay;
		while (FPlatformTime::Seconds() < LaunchAt)
		{
			_mm_pause();
		}
		std::atomic<int32> NumStarted{0};
		std::atomic<int32> NumTimedOut{0};
		FTask Pair[2];
		for (FTask& Task : Pair)
		{
			Task.Init(TEXT("Pair"), Priority, [&] {
				++NumStarted;
				const double End = FPlatformTime::Seconds() + 10.0;
				while (NumStarted.load() < 2)
				{
					if (FPlatformTime::Seconds() > End)
					{
						++NumTimedOut;
						return;
					}
					std::this_thread::yield();
				}
			});
			TryLaunch(Task);
		}
		const double End = FPlatformTime::Seconds() + 20.0;
		while (!(Pair[0].IsCompleted() && Pair[1].IsCompleted()) && FPlatformTime::Seconds() < End)
		{
			std::this_thread::yield();
		}
		const bool bRanOnWorkers = Pair[0].IsCompleted() && Pair[1].IsCompleted();
		for (FTask& Task : Pair)
		{
			if (!Task.IsCompleted() && !FScheduler::Get().TryRetractAndExecute(Task))
			{
				WaitForTask(Task);
			}
		}
		ASSERT_TRUE(bRanOnWorkers && NumTimedOut.load() == 0)
			<< "round " << Round << ": of a pair launched " << Delay * 1e6 << " us after the last, one stayed queued";
	}
}

// A task launched by another thread just as the last awake worker that could take it goes to
// sleep: in half the rounds once the worker has counted itself asleep, before its last look for
// work, during it or after it (the worker is held there for a different while each round), in the
// others at a delay after the last task ended that moves in small steps across the end of its spin
// and its counting itself asleep. Either its last look finds the task or the launch finds it asleep
// and wakes it. Nothing else would run the task (a sleeping worker waits for a wake-up without a
// time-out, and this thread never takes the task back), so a lost wake-up is a task that never runs.
TEST_F(FSchedulerTest, ATaskLaunchedAsTheLastWorkerFallsAsleepRuns)
{
	struct FCase
	{
		const char* Name;
		uint32 NumForeground;
		uint32 NumBackground;
		ETaskPriority Priority;
	};
	const FCase Cases[] = {
		{"foreground task, a worker per pool", 1, 1, ETaskPriority::Normal},
		{"background task, a worker per pool", 1, 1, ETaskPriority::BackgroundNormal},
		{"high-priority task, three foreground workers", 3, 1, ETaskPriority::High},
		{"background task, three background workers", 1, 3, ETaskPriority::BackgroundLow},
	};
	constexpr int32 NumRounds = 300;
	static std::atomic<int32> GNumParked{0};
	static std::atomic<int32> GHoldPauses{0};
	FScheduler::OnWorkerParksForTests.store(+[] {
		++GNumParked;
		for (int32 Pause = GHoldPauses.load(); Pause > 0; --Pause)
		{
			_mm_pause();
		}
	});
	for (const FCase& Case : Cases)
	{
		FScheduler::Get().RestartWorkers(Case.NumForeground, Case.NumBackground);
		// Each round's task is run by a worker that then finds nothing and goes to sleep: the next
		// task is launched as that worker, the last one awake, counts itself asleep.
		FTask Previous;
		Previous.Init(TEXT("First"), Case.Priority, [] {});
		int32 NumParkedBefore = GNumParked.load();
		TryLaunch(Previous);
		for (int32 Round = 0; Round < NumRounds; ++Round)
		{
			if (Round % 2 == 0)
			{
				GHoldPauses.store((Round * 37) % 1000);
				const double ParkDeadline = FPlatformTime::Seconds() + 10.0;
				while (GNumParked.load() == NumParkedBefore && FPlatformTime::Seconds() < ParkDeadline)
				{
					_mm_pause();
				}
				ASSERT_NE(GNumParked.load(), NumParkedBefore) << Case.Name << ", round " << Round << ": no worker went to sleep";
			}
			else
			{
				// 0 to 7.5 us after the last task ended, in steps of 50 ns.
				GHoldPauses.store(0);
				const double LaunchAt = FPlatformTime::Seconds() + double((Round / 2) % 150) * 50e-9;
				while (FPlatformTime::Seconds() < LaunchAt)
				{
					_mm_pause();
				}
			}
			std::atomic<bool> bOnWorker{false};
			FTask Probe;
			Probe.Init(TEXT("Probe"), Case.Priority, [&bOnWorker] { bOnWorker = FScheduler::Get().IsWorkerThread(); });
			NumParkedBefore = GNumParked.load();
			TryLaunch(Probe);
			const double End = FPlatformTime::Seconds() + 10.0;
			while (!Probe.IsCompleted() && FPlatformTime::Seconds() < End)
			{
				_mm_pause();
			}
			const bool bRan = Probe.IsCompleted();
			if (!bRan)
			{
				// Left for the end of the test: a worker restarted finds it.
				FScheduler::Get().RestartWorkers(Case.NumForeground, Case.NumBackground);
				WaitForTask(Probe);
			}
			ASSERT_TRUE(bRan) << Case.Name << ", round " << Round << ": the task stayed queued while its workers slept";
			EXPECT_TRUE(bOnWorker.load()) << Case.Name;
		}
		WaitForTask(Previous);
	}
	FScheduler::OnWorkerParksForTests.store(nullptr);
}

// The pools restarted with other sizes, each time while every worker sleeps: the sleepers are
// woken to end, and each new pool, once asleep in turn, is woken whole by as many tasks as it has
// workers, each of which waits for all the others to start. Stopping sleeping workers ends them.
TEST_F(FSchedulerTest, RestartsWithOtherCountsWhileEveryWorkerSleeps)
{
	struct FCounts
	{
		uint32 Foreground;
		uint32 Background;
	};
	const FCounts Restarts[] = {{1, 1}, {3, 2}, {2, 6}, {1, 3}, {4, 4}};
	static std::atomic<int32> GNumSleeps{0};
	FScheduler::OnWorkerSleepsForTests.store(+[] { ++GNumSleeps; });
	FScheduler& Scheduler = FScheduler::Get();
	// Waits until the workers have gone to sleep NumSleeps times since Before.
	const auto WaitForSleeps = [](int32 Before, int32 NumSleeps) {
		const double End = FPlatformTime::Seconds() + 10.0;
		while (GNumSleeps.load() - Before < NumSleeps && FPlatformTime::Seconds() < End)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		return GNumSleeps.load() - Before >= NumSleeps;
	};
	for (const FCounts& Counts : Restarts)
	{
		const int32 NumWorkers = int32(Counts.Foreground + Counts.Background);
		int32 Before = GNumSleeps.load();
		Scheduler.RestartWorkers(Counts.Foreground, Counts.Background);
		ASSERT_TRUE(WaitForSleeps(Before, NumWorkers)) << "the new workers of (" << Counts.Foreground << ", " << Counts.Background << ") did not all go to sleep";

		std::atomic<int32> NumStarted{0};
		std::atomic<int32> NumTimedOut{0};
		std::unique_ptr<FTask[]> Tasks(new FTask[NumWorkers]);
		Before = GNumSleeps.load();
		for (int32 Index = 0; Index < NumWorkers; ++Index)
		{
			// As many of each pool's own priorities as it has workers, so that each pool must wake all of its own.
			const ETaskPriority Priority = Index < int32(Counts.Foreground) ? ETaskPriority::Normal : ETaskPriority::BackgroundNormal;
			Tasks[Index].Init(TEXT("Barrier"), Priority, [&NumStarted, &NumTimedOut, NumWorkers] {
				++NumStarted;
				const double End = FPlatformTime::Seconds() + 10.0;
				while (NumStarted.load() < NumWorkers)
				{
					if (FPlatformTime::Seconds() > End)
					{
						++NumTimedOut;
						return;
					}
					std::this_thread::yield();
				}
			});
			TryLaunch(Tasks[Index]);
		}
		for (int32 Index = 0; Index < NumWorkers; ++Index)
		{
			WaitForTask(Tasks[Index]);
		}
		EXPECT_EQ(NumTimedOut.load(), 0) << "(" << Counts.Foreground << ", " << Counts.Background << "): only " << NumStarted.load()
			<< " of the tasks ran at once";
		// Every worker ran a task; each goes back to sleep before the next restart.
		ASSERT_TRUE(WaitForSleeps(Before, NumWorkers)) << "the workers did not go back to sleep";
	}
	Scheduler.StopWorkers();
	EXPECT_EQ(Scheduler.GetNumWorkers(), 0u);
	FScheduler::OnWorkerSleepsForTests.store(nullptr);
	Scheduler.StartWorkers(1, 1);
	std::atomic<bool> bOnWorker{false};
	FTask Probe;
	Probe.Init(TEXT("Probe"), ETaskPriority::Normal, [&bOnWorker] { bOnWorker = FScheduler::Get().IsWorkerThread(); });
	TryLaunch(Probe);
	WaitForTask(Probe);
	EXPECT_TRUE(bOnWorker.load()) << "no worker ran a task after the pools were stopped asleep and started again";
}

// Tasks that wait for tasks they launch, three deep, begun while every worker sleeps: the launches
// wake workers for the inner tasks, or the waiting workers take them back and run them, and the
// waits that sleep are woken by the completions. Polled from here, so this thread runs none.
TEST_F(FSchedulerTest, NestedWaitsBegunWhileWorkersSleepAllEnd)
{
	FScheduler::Get().RestartWorkers(2, 2);
	const ETaskPriority Priorities[] = {ETaskPriority::Normal, ETaskPriority::BackgroundNormal, ETaskPriority::High, ETaskPriority::BackgroundLow};
	for (int32 Round = 0; Round < 20; ++Round)
	{
		// Long past the idle spin: every worker sleeps.
		FPlatformProcess::Sleep(0.002f);
		const ETaskPriority Outer = Priorities[Round % 4];
		const ETaskPriority Inner = Priorities[(Round + 1) % 4];
		std::atomic<bool> bDone{false};
		UE::Tasks::TTask<int32> Root = UE::Tasks::Launch(TEXT("Root"), [&bDone, Inner] {
			std::vector<UE::Tasks::TTask<int32>> Middles;
			for (int32 Index = 0; Index < 4; ++Index)
			{
				Middles.push_back(UE::Tasks::Launch(TEXT("Middle"), [Inner, Index] {
					UE::Tasks::TTask<int32> Leaf = UE::Tasks::Launch(TEXT("Leaf"), [Index] { return Index; }, Inner);
					return Leaf.GetResult() * 10;
				}, Index % 2 ? Inner : ETaskPriority::High));
			}
			int32 Sum = 0;
			for (UE::Tasks::TTask<int32>& Middle : Middles)
			{
				Sum += Middle.GetResult();
			}
			bDone = true;
			return Sum;
		}, Outer);
		ASSERT_TRUE(WaitFor(bDone)) << "round " << Round << ": a nested wait never ended";
		EXPECT_EQ(Root.GetResult(), 60);
	}
}

// A task that a worker going to sleep did not see at its last look, and whose launch woke nobody
// (as a launch whose stores were still on their way may miss the sleeper): the worker finds it
// when it looks again after a while asleep, though nothing wakes it and the other worker sleeps.
TEST_F(FSchedulerTest, WorkerFindsATaskItsLastLookMissedWhenItLooksAgain)
{
	static std::atomic<int32> GNumSleeps{0};
	static std::atomic<FTask*> GUnseen{nullptr};
	FScheduler::OnWorkerSleepsForTests.store(+[] {
		++GNumSleeps;
		// Queued on this worker's own queue, after its last look, waking nobody.
		if (FTask* const Task = GUnseen.exchange(nullptr))
		{
			TryLaunch(*Task, EQueuePreference::DefaultPreference, false);
		}
	});
	FScheduler::Get().RestartWorkers(1, 1);
	const double SleepDeadline = FPlatformTime::Seconds() + 10.0;
	while (GNumSleeps.load() < 2 && FPlatformTime::Seconds() < SleepDeadline)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	ASSERT_GE(GNumSleeps.load(), 2) << "the workers did not go to sleep";
	FPlatformProcess::Sleep(0.02f);

	std::atomic<bool> bOnWorker{false};
	FTask Unseen;
	Unseen.Init(TEXT("Unseen"), ETaskPriority::Normal, [&bOnWorker] { bOnWorker = FScheduler::Get().IsWorkerThread(); });
	GUnseen.store(&Unseen);
	// Wakes the foreground worker, which runs it and goes back to sleep with the unseen task queued.
	FTask Kick;
	Kick.Init(TEXT("Kick"), ETaskPriority::Normal, [] {});
	TryLaunch(Kick);
	WaitForTask(Kick);
	const double End = FPlatformTime::Seconds() + 10.0;
	while (!Unseen.IsCompleted() && FPlatformTime::Seconds() < End)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	const bool bRan = Unseen.IsCompleted();
	FScheduler::OnWorkerSleepsForTests.store(nullptr);
	if (!bRan)
	{
		if (GUnseen.exchange(nullptr) == nullptr)
		{
			// Queued, never run: a restart's workers find it.
			FScheduler::Get().RestartWorkers(1, 1);
			WaitForTask(Unseen);
		}
		else
		{
			// The hook never ran: the worker that took the kick did not sleep again.
			TryLaunch(Unseen);
			WaitForTask(Unseen);
		}
	}
	ASSERT_TRUE(bRan) << "the task stayed queued while every worker slept";
	EXPECT_TRUE(bOnWorker.load());
}

// The same for a whole pool that goes to sleep at once, each worker having missed a task of its
// own: the workers wake from their timed sleep at about the same moment and share the process-wide
// barrier that one of them runs, and every one of them still looks again, so every task runs.
TEST_F(FSchedulerTest, WorkersThatSleptTogetherEachFindTheTaskTheirLastLookMissed)
{
	constexpr int32 NumWorkers = 6;
	static std::atomic<int32> GNumUnseenLeft{0};
	static FTask* GUnseen = nullptr;
	std::unique_ptr<FTask[]> Unseen(new FTask[NumWorkers]);
	std::atomic<int32> NumRan{0};
	for (int32 Index = 0; Index < NumWorkers; ++Index)
	{
		Unseen[Index].Init(TEXT("Unseen"), ETaskPriority::Normal, [&NumRan] { ++NumRan; });
	}
	GUnseen = Unseen.get();
	FScheduler::Get().RestartWorkers(NumWorkers, 1);
	// The new workers' first sleeps come before the hook.
	FPlatformProcess::Sleep(0.02f);
	// Every foreground worker runs one of these at once, so that all of them go to sleep together.
	std::atomic<int32> NumStarted{0};
	std::unique_ptr<FTask[]> Together(new FTask[NumWorkers]);
	for (int32 Index = 0; Index < NumWorkers; ++Index)
	{
		Together[Index].Init(TEXT("Together"), ETaskPriority::Normal, [&NumStarted] {
			++NumStarted;
			const double End = FPlatformTime::Seconds() + 10.0;
			while (NumStarted.load() < NumWorkers && FPlatformTime::Seconds() < End)
			{
				std::this_thread::yield();
			}
		});
	}
	GNumUnseenLeft.store(NumWorkers);
	// Each sleep queues one task on the sleeping worker's own queue, after its last look, waking nobody.
	FScheduler::OnWorkerSleepsForTests.store(+[] {
		const int32 Left = GNumUnseenLeft.fetch_sub(1);
		if (Left > 0)
		{
			TryLaunch(GUnseen[Left - 1], EQueuePreference::DefaultPreference, false);
		}
	});
	for (int32 Index = 0; Index < NumWorkers; ++Index)
	{
		TryLaunch(Together[Index]);
	}
	for (int32 Index = 0; Index < NumWorkers; ++Index)
	{
		WaitForTask(Together[Index]);
	}
	const double End = FPlatformTime::Seconds() + 10.0;
	while ((GNumUnseenLeft.load() > 0 || NumRan.load() < NumWorkers) && FPlatformTime::Seconds() < End)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	FScheduler::OnWorkerSleepsForTests.store(nullptr);
	const bool bAllQueued = GNumUnseenLeft.exchange(0) <= 0;
	const int32 NumRanBySleepers = NumRan.load();
	// Whatever is left (launched or not) runs here, so that no task outlives the test.
	for (int32 Index = 0; Index < NumWorkers; ++Index)
	{
		if (!FScheduler::Get().TryRetractAndExecute(Unseen[Index]) && !Unseen[Index].IsCompleted())
		{
			TryLaunch(Unseen[Index]);
			WaitForTask(Unseen[Index]);
		}
	}
	ASSERT_TRUE(bAllQueued) << "the workers did not all go to sleep";
	EXPECT_EQ(NumRanBySleepers, NumWorkers) << "a task stayed queued while every worker slept";
}

// Rounds of a pair of tasks that each wait for the other to start, each round launched well after
// the workers of the last went to sleep: the launch wakes one worker, which wakes one more for the
// task left queued, and no worker the pair does not need (it would find nothing and go back to
// sleep). So each round puts two workers to sleep, whatever the pools' sizes, also when the tasks
// are of the foreground priorities that background workers help with.
TEST_F(FSchedulerTest, RoundsOfAPairWakeOnlyTheTwoWorkersTheyUse)
{
	struct FCase
	{
		uint32 NumForeground;
		uint32 NumBackground;
		ETaskPriority Priority;
	};
	const FCase Cases[] = {
		{2, 1, ETaskPriority::Normal},
		{3, 2, ETaskPriority::High},
		{1, 3, ETaskPriority::BackgroundNormal},
	};
	static std::atomic<int32> GNumSleeps{0};
	constexpr int32 NumRounds = 100;
	constexpr double RoundGapSeconds = 200e-6;
	FScheduler::OnWorkerSleepsForTests.store(+[] { ++GNumSleeps; });
	for (const FCase& Case : Cases)
	{
		const int32 NumSleepsAtRestart = GNumSleeps.load();
		FScheduler::Get().RestartWorkers(Case.NumForeground, Case.NumBackground);
		// Until the new workers have all gone to sleep once (a worker of the last pools may have
		// counted a sleep of its own meanwhile, so a while longer).
		const double StartDeadline = FPlatformTime::Seconds() + 10.0;
		while (GNumSleeps.load() - NumSleepsAtRestart < int32(Case.NumForeground + Case.NumBackground) && FPlatformTime::Seconds() < StartDeadline)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		FPlatformProcess::Sleep(0.02f);
		const int32 NumSleepsBefore = GNumSleeps.load();
		for (int32 Round = 0; Round < NumRounds; ++Round)
		{
			std::atomic<int32> NumStarted{0};
			FTask Pair[2];
			for (FTask& Task : Pair)
			{
				Task.Init(TEXT("Pair"), Case.Priority, [&NumStarted] {
					++NumStarted;
					const double End = FPlatformTime::Seconds() + 10.0;
					while (NumStarted.load() < 2 && FPlatformTime::Seconds() < End)
					{
						_mm_pause();
					}
				});
				TryLaunch(Task);
			}
			for (FTask& Task : Pair)
			{
				WaitForTask(Task);
			}
			ASSERT_EQ(NumStarted.load(), 2);
			const double NextAt = FPlatformTime::Seconds() + RoundGapSeconds;
			while (FPlatformTime::Seconds() < NextAt)
			{
				_mm_pause();
			}
		}
		// The last round's workers, asleep too (within microseconds, or a time slice on a busy machine).
		FPlatformProcess::Sleep(0.02f);
		// A worker 2 ms asleep looks at the queues once more, and may take a round's task before
		// the worker woken for it comes, which then finds nothing and sleeps again: on a busy
		// machine a few of the rounds take such a look. A worker woken that the pairs do not need
		// would add a sleep to every round.
		constexpr int32 NumLateLooks = NumRounds / 10;
		EXPECT_LE(GNumSleeps.load() - NumSleepsBefore, 2 * NumRounds + NumLateLooks) << Case.NumForeground << " foreground and " << Case.NumBackground
			<< " background workers, priority " << int32(Case.Priority) << ": workers the pairs did not need were woken";
	}
	FScheduler::OnWorkerSleepsForTests.store(nullptr);
}

namespace
{
	struct FCaptureCounts
	{
		std::atomic<int32> NumAlive{0};
		std::atomic<int32> NumRuns{0};
		std::atomic<int32> NumIntact{0};
	};

	// A move-only runnable of Size bytes at Alignment that counts its live copies and, when run,
	// whether it sits at its alignment and still holds the bytes it was made with.
	template <size_t Size, size_t Alignment>
	struct alignas(Alignment) TProbeRunnable
	{
		static_assert(Size > sizeof(FCaptureCounts*) + 1);

		TProbeRunnable(FCaptureCounts& InCounts, uint8 InFill)
			: Counts(&InCounts)
			, Fill(InFill)
		{
			std::fill(std::begin(Bytes), std::end(Bytes), Fill);
			++Counts->NumAlive;
		}

		TProbeRunnable(TProbeRunnable&& Other)
			: Counts(Other.Counts)
			, Fill(Other.Fill)
		{
			std::copy(std::begin(Other.Bytes), std::end(Other.Bytes), std::begin(Bytes));
			++Counts->NumAlive;
		}

		TProbeRunnable(const TProbeRunnable&) = delete;
		TProbeRunnable& operator=(const TProbeRunnable&) = delete;

		~TProbeRunnable()
		{
			--Counts->NumAlive;
		}

		void operator()()
		{
			++Counts->NumRuns;
			const bool bAligned = reinterpret_cast<uintptr_t>(this) % Alignment == 0;
			const bool bBytes = std::all_of(std::begin(Bytes), std::end(Bytes), [this](uint8 Byte) { return Byte == Fill; });
			Counts->NumIntact += bAligned && bBytes ? 1 : 0;
		}

		FCaptureCounts* Counts;
		uint8 Fill;
		uint8 Bytes[Size - sizeof(FCaptureCounts*) - 1];
	};

	bool WaitForNoneAlive(const FCaptureCounts& Counts)
	{
		const double End = FPlatformTime::Seconds() + 10.0;
		while (Counts.NumAlive.load() != 0 && FPlatformTime::Seconds() < End)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		return Counts.NumAlive.load() == 0;
	}

	// Tasks of one runnable type, reused: launched and run by the workers or taken back here, then
	// initialised again and cancelled before their launch or launched once more.
	template <size_t Size, size_t Alignment>
	void RunProbeTasks()
	{
		using FProbe = TProbeRunnable<Size, Alignment>;
		SCOPED_TRACE(testing::Message() << "runnable of " << sizeof(FProbe) << " bytes aligned to " << Alignment);
		constexpr int32 NumTasks = 64;
		FCaptureCounts Counts;
		std::unique_ptr<FTask[]> Tasks(new FTask[NumTasks]);
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			Tasks[Index].Init(TEXT("Probe"), ETaskPriority::Normal, FProbe(Counts, uint8(Index)));
			TryLaunch(Tasks[Index]);
		}
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			if (Index % 2 == 0)
			{
				FScheduler::Get().TryRetractAndExecute(Tasks[Index]);
			}
			WaitForTask(Tasks[Index]);
		}
		EXPECT_EQ(Counts.NumRuns.load(), NumTasks);
		EXPECT_TRUE(WaitForNoneAlive(Counts)) << Counts.NumAlive.load() << " runnables left alive after their tasks ran";

		int32 NumCancelled = 0;
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			Tasks[Index].Init(TEXT("ProbeAgain"), ETaskPriority::BackgroundNormal, FProbe(Counts, uint8(0x80 ^ Index)));
			if (Index % 3 == 0)
			{
				EXPECT_TRUE(Tasks[Index].TryCancel());
				++NumCancelled;
			}
			else
			{
				TryLaunch(Tasks[Index]);
			}
		}
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			WaitForTask(Tasks[Index]);
		}
		EXPECT_EQ(Counts.NumRuns.load(), 2 * NumTasks - NumCancelled);
		EXPECT_EQ(Counts.NumIntact.load(), Counts.NumRuns.load()) << "a runnable was run misaligned or with bytes not its own";
		EXPECT_TRUE(WaitForNoneAlive(Counts)) << Counts.NumAlive.load() << " runnables left alive after their tasks ended";
	}
}

// Runnables stored in the task and those too large or too aligned for it, which go to the heap:
// each runs once at its alignment with its own bytes, and each copy is destroyed once, whether it
// ran on a worker, on the caller, or was cancelled.
TEST_F(FSchedulerTest, RunnablesOfEverySizeAndAlignmentRunIntactAndAreReleasedOnce)
{
	constexpr size_t Inline = FTaskRunnable::InlineSize;
	RunProbeTasks<16, 8>();
	RunProbeTasks<Inline, 8>();
	RunProbeTasks<Inline + 8, 8>();
	RunProbeTasks<48, 16>();
	RunProbeTasks<256, 8>();
	RunProbeTasks<16, 64>();
	RunProbeTasks<200, 128>();
}

namespace
{
	// Keeps its own address, as a callable that points into itself does: moved by its move
	// constructor it runs where it stands, moved by its bytes it would not.
	struct FSelfPointingRunnable
	{
		explicit FSelfPointingRunnable(FCaptureCounts& InCounts)
			: Counts(&InCounts)
			, Self(this)
		{
		}

		FSelfPointingRunnable(FSelfPointingRunnable&& Other)
			: Counts(Other.Counts)
			, Self(this)
		{
		}

		void operator()()
		{
			++Counts->NumRuns;
			Counts->NumIntact += Self == this ? 1 : 0;
		}

		FCaptureCounts* Counts;
		const void* Self;
	};
	static_assert(std::is_trivially_destructible_v<FSelfPointingRunnable> && !LowLevelTasks::IsRelocatableByBytes<FSelfPointingRunnable>);

	// Says that it moves by its bytes, and counts its live copies: the copy a task ran is destroyed
	// once, and a copy it was moved out of by its bytes is not destroyed at all.
	struct FRelocatedCountingRunnable
	{
		using FRelocatableByBytes = void;

		explicit FRelocatedCountingRunnable(FCaptureCounts& InCounts)
			: Counts(&InCounts)
		{
			++Counts->NumAlive;
		}

		FRelocatedCountingRunnable(FRelocatedCountingRunnable&& Other)
			: Counts(Other.Counts)
		{
			++Counts->NumAlive;
		}

		~FRelocatedCountingRunnable()
		{
			--Counts->NumAlive;
		}

		void operator()()
		{
			++Counts->NumRuns;
			++Counts->NumIntact;
		}

		FCaptureCounts* Counts;
	};

	// Tasks of the runnables MakeRunnable makes, run on the workers or taken back here, then
	// initialised again and cancelled or launched once more.
	template <typename MakeRunnableType>
	void RunTasksOf(MakeRunnableType&& MakeRunnable)
	{
		constexpr int32 NumTasks = 64;
		FCaptureCounts Counts;
		std::unique_ptr<FTask[]> Tasks(new FTask[NumTasks]);
		for (int32 Round = 0; Round < 2; ++Round)
		{
			int32 NumCancelled = 0;
			for (int32 Index = 0; Index < NumTasks; ++Index)
			{
				Tasks[Index].Init(TEXT("Moved"), Round == 0 ? ETaskPriority::Normal : ETaskPriority::BackgroundNormal, MakeRunnable(Counts));
				if (Round == 1 && Index % 3 == 0)
				{
					EXPECT_TRUE(Tasks[Index].TryCancel());
					++NumCancelled;
					continue;
				}
				TryLaunch(Tasks[Index]);
			}
			for (int32 Index = 0; Index < NumTasks; ++Index)
			{
				if (Index % 2 == 0)
				{
					FScheduler::Get().TryRetractAndExecute(Tasks[Index]);
				}
				WaitForTask(Tasks[Index]);
			}
			const int32 NumRan = Counts.NumRuns.exchange(0);
			EXPECT_EQ(NumRan, NumTasks - NumCancelled) << "round " << Round;
			EXPECT_EQ(Counts.NumIntact.exchange(0), NumRan) << "round " << Round << ": a runnable ran away from where it was moved to";
			EXPECT_TRUE(WaitForNoneAlive(Counts)) << "round " << Round << ": " << Counts.NumAlive.load() << " copies alive after their tasks ended";
		}
	}
}

// A task's runnable is moved out of it before it runs: by its move constructor unless it may be
// moved by its bytes, and then neither constructed nor destroyed more than once.
TEST_F(FSchedulerTest, RunnablesAreMovedByTheirBytesOnlyWhenTheyMayBe)
{
	{
		SCOPED_TRACE("trivially destructible, moved by its constructor");
		RunTasksOf([](FCaptureCounts& Counts) { return FSelfPointingRunnable(Counts); });
	}
	{
		SCOPED_TRACE("destroyed, moved by its bytes");
		RunTasksOf([](FCaptureCounts& Counts) { return FRelocatedCountingRunnable(Counts); });
	}
	{
		SCOPED_TRACE("trivially copyable lambda");
		RunTasksOf([](FCaptureCounts& Counts) {
			return [Counts = &Counts] {
				++Counts->NumRuns;
				++Counts->NumIntact;
			};
		});
	}
}

TEST_F(FSchedulerTest, TasksLaunchedWhileWorkersStandByRunOnWorkers)
{
	// Workers kept in use by a burst stand by afterwards; what is launched then must reach one of
	// them without the launcher taking it back, also a lone task and a task that waits while its
	// launcher keeps launching tasks and taking them back (the queue's count never grows).
	struct FCase
	{
		const char* Name;
		ETaskPriority Priority;
		bool bLaunchesBehind;
	};
	const FCase Cases[] = {
		{"lone foreground task", ETaskPriority::Normal, false},
		{"lone background task", ETaskPriority::BackgroundNormal, false},
		{"foreground task behind launches taken back", ETaskPriority::Normal, true},
		{"background task behind launches taken back", ETaskPriority::BackgroundLow, true},
	};
	FScheduler::Get().RestartWorkers(2, 2);
	for (const FCase& Case : Cases)
	{
		for (int32 Attempt = 0; Attempt < 20; ++Attempt)
		{
			// A burst that puts the workers of both pools in use.
			FTask Burst[16];
			for (FTask& Task : Burst)
			{
				Task.Init(TEXT("Burst"), Case.Priority, [] {
					const double End = FPlatformTime::Seconds() + 20e-6;
					while (FPlatformTime::Seconds() < End)
					{
						_mm_pause();
					}
				});
				TryLaunch(Task);
			}
			for (FTask& Task : Burst)
			{
				WaitForTask(Task);
			}
			// Past the pausing spin, into the standby.
			const double StandbyAt = FPlatformTime::Seconds() + 100e-6;
			while (FPlatformTime::Seconds() < StandbyAt)
			{
				_mm_pause();
			}

			std::atomic<bool> bOnWorker{false};
			FTask Probe;
			Probe.Init(TEXT("Probe"), Case.Priority, [&bOnWorker] { bOnWorker = FScheduler::Get().IsWorkerThread(); });
			ASSERT_TRUE(TryLaunch(Probe));
			const double End = FPlatformTime::Seconds() + 10.0;
			if (Case.bLaunchesBehind)
			{
				while (!Probe.IsCompleted() && FPlatformTime::Seconds() < End)
				{
					FTask Behind;
					Behind.Init(TEXT("Behind"), Case.Priority, [] {});
					TryLaunch(Behind);
					if (!FScheduler::Get().TryRetractAndExecute(Behind))
					{
						WaitForTask(Behind);
					}
				}
			}
			else
			{
				while (!Probe.IsCompleted() && FPlatformTime::Seconds() < End)
				{
					_mm_pause();
				}
			}
			ASSERT_TRUE(Probe.IsCompleted()) << Case.Name << ": no worker took it in 10 s";
			EXPECT_TRUE(bOnWorker) << Case.Name;
		}
	}
}
