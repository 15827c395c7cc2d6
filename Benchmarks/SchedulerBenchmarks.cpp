// The task system against oneTBB, in one binary with the same bodies and the same thread counts:
// empty tasks launched and waited for, parallel loops of trivial and square-root bodies, a sum
// over 1e8 floats at several worker counts, and the game-thread queue of a voxel task context.
// Each of ours sits beside its oneTBB (or plain loop) reference; compare the ratios, not the times.

#include "Async/Fundamental/Scheduler.h"
#include "Async/ParallelFor.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "Tasks/Task.h"
#include "VoxelBenchmarkMain.h"
#include "Tasks/VoxelParallelFor.h"
#include "Tasks/VoxelTaskContext.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <emmintrin.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <vector>

namespace
{
	constexpr int32 NumEmptyTasks = 10000;

	int32 GetNumLogicalProcessors()
	{
		return FPlatformMisc::NumberOfCoresIncludingHyperthreads();
	}

	// Restores the worker counts the program started with when a benchmark changed them.
	struct FWorkerCountsScope
	{
		uint32 Foreground = LowLevelTasks::FScheduler::Get().GetNumForegroundWorkers();
		uint32 Background = LowLevelTasks::FScheduler::Get().GetNumBackgroundWorkers();

		~FWorkerCountsScope()
		{
			LowLevelTasks::FScheduler::Get().RestartWorkers(Foreground, Background);
		}
	};

	// Ours at NumWorkers workers (0: none, the caller alone), half of them in each pool as the
	// scheduler's default splits them; two pools need at least one worker each.
	void RestartWithWorkers(int32 NumWorkers)
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		if (NumWorkers == 0)
		{
			Scheduler.StopWorkers();
			return;
		}
		const uint32 Background = uint32(std::max(1, NumWorkers / 2));
		const uint32 Foreground = uint32(std::max(1, NumWorkers - int32(Background)));
		Scheduler.RestartWorkers(Foreground, Background);
	}

	// All workers: one thread per logical processor besides the caller.
	int32 ResolveNumWorkers(int64 Argument)
	{
		return Argument >= 0 ? int32(Argument) : GetNumLogicalProcessors() - 1;
	}
}

///////////////////////////////////////////////////////////////////////////////
// Empty tasks, launched then waited for: cost per task

static void BM_EmptyTasks_UETasks(benchmark::State& State)
{
	std::vector<UE::Tasks::FTask> Tasks;
	Tasks.reserve(NumEmptyTasks);
	double LaunchSeconds = 0.0;
	double WaitSeconds = 0.0;
	double ReleaseSeconds = 0.0;
	for (auto _ : State)
	{
		const double LaunchStart = FPlatformTime::Seconds();
		for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
		{
			Tasks.push_back(UE::Tasks::Launch(TEXT("Empty"), [] {}));
		}
		const double WaitStart = FPlatformTime::Seconds();
		UE::Tasks::Wait(Tasks);
		const double ReleaseStart = FPlatformTime::Seconds();
		Tasks.clear();
		const double End = FPlatformTime::Seconds();
		LaunchSeconds += WaitStart - LaunchStart;
		WaitSeconds += ReleaseStart - WaitStart;
		ReleaseSeconds += End - ReleaseStart;
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
	const double NumTasks = double(State.iterations() * NumEmptyTasks);
	// Where the launcher's time per task goes: nanoseconds per task spent launching, waiting for
	// all, and dropping the handles.
	State.counters["LaunchNs"] = LaunchSeconds * 1e9 / NumTasks;
	State.counters["WaitNs"] = WaitSeconds * 1e9 / NumTasks;
	State.counters["ReleaseNs"] = ReleaseSeconds * 1e9 / NumTasks;
}
BENCHMARK(BM_EmptyTasks_UETasks)->UseRealTime();

// Empty tasks launched from the game thread without keeping their handles, so that the workers
// release them: the launcher's own freed-task memory never comes back to it.
static void BM_EmptyTasks_UETasksUnheld(benchmark::State& State)
{
	std::atomic<int32> NumDone{0};
	for (auto _ : State)
	{
		NumDone.store(0);
		for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
		{
			UE::Tasks::Launch(TEXT("Empty"), [&NumDone] { NumDone.fetch_add(1, std::memory_order_release); });
		}
		LowLevelTasks::FScheduler::Get().WaitUntil([&NumDone] { return NumDone.load(std::memory_order_acquire) == NumEmptyTasks; });
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
}
BENCHMARK(BM_EmptyTasks_UETasksUnheld)->UseRealTime();

// The same launches and bodies on oneTBB, its own way: a task group's run, which hands the caller
// no handle either, then the group's wait (in which the caller may run queued tasks itself).
static void BM_EmptyTasks_TbbTaskGroupUnheld(benchmark::State& State)
{
	std::atomic<int32> NumDone{0};
	for (auto _ : State)
	{
		NumDone.store(0);
		tbb::task_group Group;
		for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
		{
			Group.run([&NumDone] { NumDone.fetch_add(1, std::memory_order_release); });
		}
		Group.wait();
		benchmark::DoNotOptimize(NumDone.load(std::memory_order_acquire));
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
}
BENCHMARK(BM_EmptyTasks_TbbTaskGroupUnheld)->UseRealTime();

// Launch and wait with no workers, the caller running every task: the layer's own cost per task,
// beside BM_EmptyTasks_LowLevel/0.
static void BM_EmptyTasks_UETasksOnCaller(benchmark::State& State)
{
	FWorkerCountsScope Restore;
	RestartWithWorkers(0);
	std::vector<UE::Tasks::FTask> Tasks;
	Tasks.reserve(NumEmptyTasks);
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
		{
			Tasks.push_back(UE::Tasks::Launch(TEXT("Empty"), [] {}));
		}
		UE::Tasks::Wait(Tasks);
		Tasks.clear();
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
}
BENCHMARK(BM_EmptyTasks_UETasksOnCaller)->UseRealTime();

namespace
{
	// Caller-owned tasks straight on the scheduler, launched through Launch, then taken back or
	// waited for in launch order: what UE::Tasks adds on top of it.
	template <typename TaskType = LowLevelTasks::FTask, typename LaunchType>
	void RunLowLevelEmptyTasks(benchmark::State& State, LaunchType&& Launch)
	{
		FWorkerCountsScope Restore;
		RestartWithWorkers(ResolveNumWorkers(State.range(0)));
		std::unique_ptr<TaskType[]> Tasks(new TaskType[NumEmptyTasks]);
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		double LaunchSeconds = 0.0;
		int64 NumRetracted = 0;
		int64 NumWaited = 0;
		for (auto _ : State)
		{
			const double LaunchStart = FPlatformTime::Seconds();
			for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
			{
				Tasks[Index].Init(TEXT("Empty"), LowLevelTasks::ETaskPriority::Normal, [] {});
				Launch(Tasks[Index]);
			}
			LaunchSeconds += FPlatformTime::Seconds() - LaunchStart;
			for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
			{
				LowLevelTasks::FTask& Task = Tasks[Index];
				if (Scheduler.TryRetractAndExecute(Task))
				{
					++NumRetracted;
				}
				else if (!Task.IsCompleted())
				{
					++NumWaited;
					Scheduler.WaitUntil([&Task] { return Task.IsCompleted(); });
				}
			}
		}
		State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
		const double NumTasks = double(State.iterations() * NumEmptyTasks);
		// Nanoseconds per task spent launching; the rest of the time per task is the wait.
		State.counters["LaunchNs"] = LaunchSeconds * 1e9 / NumTasks;
		// Shares of the tasks the launcher took back and ran itself, and waited for unfinished.
		State.counters["Retracted"] = double(NumRetracted) / NumTasks;
		State.counters["Waited"] = double(NumWaited) / NumTasks;
	}
}

static void BM_EmptyTasks_LowLevel(benchmark::State& State)
{
	RunLowLevelEmptyTasks(State, [](LowLevelTasks::FTask& Task) { LowLevelTasks::TryLaunch(Task); });
}
BENCHMARK(BM_EmptyTasks_LowLevel)->Arg(0)->Arg(2)->Arg(-1)->UseRealTime();

// The same launched unshared, as UE::Tasks launches: the claim of the task takes no locked instruction.
static void BM_EmptyTasks_LowLevelUnshared(benchmark::State& State)
{
	RunLowLevelEmptyTasks(State, [](LowLevelTasks::FTask& Task) { LowLevelTasks::FScheduler::Get().LaunchUnshared(Task); });
}
BENCHMARK(BM_EmptyTasks_LowLevelUnshared)->Arg(0)->Arg(2)->Arg(-1)->UseRealTime();

namespace
{
	// A task on lines of its own, as the parallel loops lay out theirs: what the launcher and the
	// workers pay for writing neighbouring tasks of one array on the same line.
	struct alignas(64) FPaddedTask : LowLevelTasks::FTask
	{
	};
}

static void BM_EmptyTasks_LowLevelPadded(benchmark::State& State)
{
	RunLowLevelEmptyTasks<FPaddedTask>(State, [](LowLevelTasks::FTask& Task) { LowLevelTasks::TryLaunch(Task); });
}
BENCHMARK(BM_EmptyTasks_LowLevelPadded)->Arg(-1)->UseRealTime();

namespace
{
	// Dispatches NumEmptyTasks functions made by MakeFunction() per iteration, then flushes.
	template <typename MakeFunctionType>
	void RunVoxelContextEmptyTasks(benchmark::State& State, MakeFunctionType&& MakeFunction)
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Benchmark")), int32(State.range(0)));
		int32 MaxOverCap = 0;
		double DispatchSeconds = 0.0;
		for (auto _ : State)
		{
			const double DispatchStart = FPlatformTime::Seconds();
			for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
			{
				Context->Dispatch(EVoxelTaskThread::Background, MakeFunction());
				MaxOverCap = FMath::Max(MaxOverCap, Context->GetNumRunningBackgroundTasks() - Context->GetMaxBackgroundTasks());
			}
			DispatchSeconds += FPlatformTime::Seconds() - DispatchStart;
			Context->FlushAllTasks();
		}
		State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
		// A drain tests the cap once per page of 128 queued tasks, so one drain may start up to
		// 127 tasks past the cap: that is meant (a page goes out whole), and this reads 127 at
		// every cap once the queue has filled a page.
		State.counters["MaxOverCap"] = double(MaxOverCap);
		// Nanoseconds per task spent dispatching; the rest of the time per task is the flush.
		State.counters["DispatchNs"] = DispatchSeconds * 1e9 / double(State.iterations() * NumEmptyTasks);
	}
}

// A voxel task context's background dispatch and the flush that waits for all of it, from the
// game thread. Argument: the context's cap; at 4096 the started work is more than the context
// keeps ready for its runners in one place, and the rest waits beside it.
static void BM_EmptyTasks_VoxelContext(benchmark::State& State)
{
	RunVoxelContextEmptyTasks(State, [] { return [] {}; });
}
BENCHMARK(BM_EmptyTasks_VoxelContext)->Arg(256)->Arg(8)->Arg(4096)->UseRealTime();

// BM_EmptyTasks_VoxelContext with a capture of two pointers, which takes a block from the task
// block cache on the dispatching thread and gives it back on the thread that ran it: beside the
// capture-less variant, what a block costs the dispatch and the flush. Argument: the cap.
static void BM_EmptyTasks_VoxelContextBlockCapture(benchmark::State& State)
{
	static std::atomic<int32> First{0};
	static std::atomic<int32> Second{0};
	RunVoxelContextEmptyTasks(State, []
	{
		return [First = &First, Second = &Second]
		{
			benchmark::DoNotOptimize(First);
			benchmark::DoNotOptimize(Second);
		};
	});
}
BENCHMARK(BM_EmptyTasks_VoxelContextBlockCapture)->Arg(256)->Arg(8)->UseRealTime();

namespace
{
	constexpr int32 NumBusyTasks = 2000;

	// Spins for about that many nanoseconds: a body of a known length, without sleeping.
	void BusyWait(int64 Nanoseconds)
	{
		const uint64 End = FPlatformTime::Cycles64() + uint64(Nanoseconds);
		while (FPlatformTime::Cycles64() < End)
		{
			_mm_pause();
		}
	}
}

// Tasks that each last a while: how soon a context brings in more workers than its empty tasks
// need. Argument: the body's length in nanoseconds; the cap is 256.
static void BM_BusyTasks_VoxelContext(benchmark::State& State)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Benchmark")), 256);
	const int64 BodyNanoseconds = State.range(0);
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumBusyTasks; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [BodyNanoseconds] { BusyWait(BodyNanoseconds); });
		}
		Context->FlushAllTasks();
	}
	State.SetItemsProcessed(State.iterations() * NumBusyTasks);
}
BENCHMARK(BM_BusyTasks_VoxelContext)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();

static void BM_BusyTasks_TbbTaskGroup(benchmark::State& State)
{
	const int64 BodyNanoseconds = State.range(0);
	for (auto _ : State)
	{
		tbb::task_group Group;
		for (int32 Index = 0; Index < NumBusyTasks; ++Index)
		{
			Group.run([BodyNanoseconds] { BusyWait(BodyNanoseconds); });
		}
		Group.wait();
	}
	State.SetItemsProcessed(State.iterations() * NumBusyTasks);
}
BENCHMARK(BM_BusyTasks_TbbTaskGroup)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();

static void BM_EmptyTasks_TbbTaskGroup(benchmark::State& State)
{
	for (auto _ : State)
	{
		tbb::task_group Group;
		for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
		{
			Group.run([] {});
		}
		Group.wait();
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
}
BENCHMARK(BM_EmptyTasks_TbbTaskGroup)->UseRealTime();

// Empty tasks launched and waited for by a worker while the game thread sleeps in a wait on the
// task that runs them: what a long game-thread wait costs the workers' completions.
static void BM_EmptyTasks_UETasksDuringGameThreadWait(benchmark::State& State)
{
	for (auto _ : State)
	{
		std::atomic<bool> bStarted{false};
		UE::Tasks::FTask Outer = UE::Tasks::Launch(TEXT("Outer"), [&bStarted]
		{
			bStarted.store(true);
			std::vector<UE::Tasks::FTask> Tasks;
			Tasks.reserve(NumEmptyTasks);
			for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
			{
				Tasks.push_back(UE::Tasks::Launch(TEXT("Empty"), [] {}));
			}
			UE::Tasks::Wait(Tasks);
		});
		// Started on a worker, so the wait cannot take it back and sleeps instead.
		while (!bStarted.load())
		{
		}
		Outer.Wait();
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
}
BENCHMARK(BM_EmptyTasks_UETasksDuringGameThreadWait)->UseRealTime();

static void BM_EmptyTasks_TbbTaskGroupDuringGameThreadWait(benchmark::State& State)
{
	for (auto _ : State)
	{
		tbb::task_group Outer;
		Outer.run([]
		{
			tbb::task_group Group;
			for (int32 Index = 0; Index < NumEmptyTasks; ++Index)
			{
				Group.run([] {});
			}
			Group.wait();
		});
		Outer.wait();
	}
	State.SetItemsProcessed(State.iterations() * NumEmptyTasks);
}
BENCHMARK(BM_EmptyTasks_TbbTaskGroupDuringGameThreadWait)->UseRealTime();

///////////////////////////////////////////////////////////////////////////////
// Parallel loops over trivial items: the fixed cost of a loop

static void TrivialArguments(benchmark::internal::Benchmark* Benchmark)
{
	for (const int64 Num : {16, 64, 256, 1024, 65536})
	{
		Benchmark->Arg(Num);
	}
}

static void BM_TrivialLoop_Dized(benchmark::State& State)
{
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			for (int64 Index = Start; Index < End; ++Index)
			{
				Values[Index] += 1.0f;
			}
		});
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_TrivialLoop_Dized)->Apply(TrivialArguments)->UseRealTime();

static void BM_TrivialLoop_Platform(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		ParallelFor(Num, [&](int32 Index) { Values[Index] += 1.0f; });
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_TrivialLoop_Platform)->Apply(TrivialArguments)->UseRealTime();

// The platform loop called through a function reference, as its non-template overloads are: one
// indirect call per index, and nothing remembered of the body, so every loop is timed. Its fair
// reference is BM_TrivialLoop_SerialPerIndexCall.
static void BM_TrivialLoop_PlatformFunctionRef(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	std::unique_ptr<float[]> Values(new float[Num]());
	auto Body = [&](int32 Index) { Values[Index] += 1.0f; };
	for (auto _ : State)
	{
		ParallelFor(Num, TFunctionRef<void(int32)>(Body));
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_TrivialLoop_PlatformFunctionRef)->Apply(TrivialArguments)->UseRealTime();

static void BM_TrivialLoop_Tbb(benchmark::State& State)
{
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		tbb::parallel_for(tbb::blocked_range<int64>(0, Num), [&](const tbb::blocked_range<int64>& Range)
		{
			for (int64 Index = Range.begin(); Index < Range.end(); ++Index)
			{
				Values[Index] += 1.0f;
			}
		});
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_TrivialLoop_Tbb)->Apply(TrivialArguments)->UseRealTime();

static void BM_TrivialLoop_Serial(benchmark::State& State)
{
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		for (int64 Index = 0; Index < Num; ++Index)
		{
			Values[Index] += 1.0f;
		}
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_TrivialLoop_Serial)->Apply(TrivialArguments)->UseRealTime();

// The serial loop with one call through a function reference per index: the fair reference of the
// platform loop called with a function reference. A lambda given to the platform loop is called
// directly, as in BM_TrivialLoop_Serial, which is that form's fair reference.
// Called through a pointer the compiler cannot see through: a direct call, even to a function that
// is not inlined, lets the compiler clone it for the one body it is given and call that directly.
static void RunPerIndex(int32 Num, TFunctionRef<void(int32)> Body)
{
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Body(Index);
	}
}
static void (*volatile RunPerIndexPointer)(int32, TFunctionRef<void(int32)>) = &RunPerIndex;

static void BM_TrivialLoop_SerialPerIndexCall(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		RunPerIndexPointer(Num, [&](int32 Index) { Values[Index] += 1.0f; });
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_TrivialLoop_SerialPerIndexCall)->Apply(TrivialArguments)->UseRealTime();

///////////////////////////////////////////////////////////////////////////////
// Parallel loops of a square-root body

static void SquareRootArguments(benchmark::internal::Benchmark* Benchmark)
{
	Benchmark->Arg(10000)->Arg(30000)->Arg(100000)->Arg(10000000);
}

static void FillSquareRoot(float* Values, int64 Index)
{
	Values[Index] = std::sqrt(float(Index) + 0.5f);
}

static void BM_SquareRootLoop_Dized(benchmark::State& State)
{
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			for (int64 Index = Start; Index < End; ++Index)
			{
				FillSquareRoot(Values.get(), Index);
			}
		});
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_SquareRootLoop_Dized)->Apply(SquareRootArguments)->UseRealTime();

static void BM_SquareRootLoop_Platform(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		ParallelFor(Num, [&](int32 Index) { FillSquareRoot(Values.get(), Index); });
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_SquareRootLoop_Platform)->Apply(SquareRootArguments)->UseRealTime();

static void BM_SquareRootLoop_Tbb(benchmark::State& State)
{
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		tbb::parallel_for(tbb::blocked_range<int64>(0, Num), [&](const tbb::blocked_range<int64>& Range)
		{
			for (int64 Index = Range.begin(); Index < Range.end(); ++Index)
			{
				FillSquareRoot(Values.get(), Index);
			}
		});
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_SquareRootLoop_Tbb)->Apply(SquareRootArguments)->UseRealTime();

static void BM_SquareRootLoop_Serial(benchmark::State& State)
{
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		for (int64 Index = 0; Index < Num; ++Index)
		{
			FillSquareRoot(Values.get(), Index);
		}
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_SquareRootLoop_Serial)->Apply(SquareRootArguments)->UseRealTime();

///////////////////////////////////////////////////////////////////////////////
// How soon the workers join a loop: how much of a loop's fixed cost is waking them. Every item
// keeps its thread busy for 2 us, so the loop lasts long enough for every thread to join; the
// counters give the time from the call until the last thread ran its first item ("JoinedUs", over
// the loops that every thread joined) and how many threads joined on average ("Threads", of
// "Counted": the workers and the caller). Argument 0: 1 ms idle before each loop; 1: each loop
// right after the last, as in the loops above; 2: 5 ms idle before each loop. Both idle times are
// far longer than an idle worker of ours spins, so that its workers join such loops from their
// sleep (oneTBB's workers may still spin after 1 ms).

namespace
{
	constexpr int32 NumJoinItems = 1500;
	constexpr uint64 JoinItemNs = 2000;

	std::atomic<int32> NextJoinThread{0};
	thread_local int32 JoinThreadIndex = -1;

	// A small number per thread that ran a probed item, given on its first.
	int32 GetJoinThread()
	{
		if (JoinThreadIndex < 0)
		{
			JoinThreadIndex = NextJoinThread.fetch_add(1);
		}
		return JoinThreadIndex;
	}

	struct FJoinProbe
	{
		struct FItem
		{
			uint64 StartNs;
			int32 Thread;
		};
		std::unique_ptr<FItem[]> Items{new FItem[NumJoinItems]};
		uint64 LoopStartNs = 0;
		double SumJoinedNs = 0.0;
		int64 NumJoinedLoops = 0;
		int64 SumThreads = 0;
		int64 NumLoops = 0;

		void RunItem(int64 Index)
		{
			const uint64 Start = FPlatformTime::Cycles64();
			Items[Index] = {Start, GetJoinThread()};
			while (FPlatformTime::Cycles64() - Start < JoinItemNs)
			{
				_mm_pause();
			}
		}

		void Begin(benchmark::State& State, int64 Argument)
		{
			if (Argument != 1)
			{
				State.PauseTiming();
				std::this_thread::sleep_for(std::chrono::milliseconds(Argument == 2 ? 5 : 1));
				State.ResumeTiming();
			}
			LoopStartNs = FPlatformTime::Cycles64();
		}

		void End(int32 NumCounted)
		{
			std::vector<uint64> FirstNs(NextJoinThread.load(), ~uint64(0));
			for (int32 Index = 0; Index < NumJoinItems; ++Index)
			{
				FirstNs[Items[Index].Thread] = std::min(FirstNs[Items[Index].Thread], Items[Index].StartNs);
			}
			int32 NumThreads = 0;
			uint64 LastNs = 0;
			for (const uint64 Ns : FirstNs)
			{
				if (Ns != ~uint64(0))
				{
					++NumThreads;
					LastNs = std::max(LastNs, Ns - LoopStartNs);
				}
			}
			SumThreads += NumThreads;
			++NumLoops;
			if (NumThreads >= NumCounted)
			{
				SumJoinedNs += double(LastNs);
				++NumJoinedLoops;
			}
		}

		void Report(benchmark::State& State, int32 NumCounted) const
		{
			State.counters["JoinedUs"] = NumJoinedLoops ? SumJoinedNs / double(NumJoinedLoops) / 1000.0 : -1.0;
			State.counters["Threads"] = NumLoops ? double(SumThreads) / double(NumLoops) : 0.0;
			State.counters["Counted"] = double(NumCounted);
		}
	};

	int32 GetNumOurThreads()
	{
		return int32(LowLevelTasks::FScheduler::Get().GetNumWorkers()) + 1;
	}
}

static void BM_LoopJoin_Dized(benchmark::State& State)
{
	FJoinProbe Probe;
	for (auto _ : State)
	{
		Probe.Begin(State, State.range(0));
		Dized::ParallelFor(NumJoinItems, [&](int64 Start, int64 End)
		{
			for (int64 Index = Start; Index < End; ++Index)
			{
				Probe.RunItem(Index);
			}
		});
		Probe.End(GetNumOurThreads());
	}
	Probe.Report(State, GetNumOurThreads());
}
BENCHMARK(BM_LoopJoin_Dized)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

static void BM_LoopJoin_Platform(benchmark::State& State)
{
	FJoinProbe Probe;
	for (auto _ : State)
	{
		Probe.Begin(State, State.range(0));
		ParallelFor(NumJoinItems, [&](int32 Index) { Probe.RunItem(Index); });
		Probe.End(GetNumOurThreads());
	}
	Probe.Report(State, GetNumOurThreads());
}
BENCHMARK(BM_LoopJoin_Platform)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

static void BM_LoopJoin_Tbb(benchmark::State& State)
{
	FJoinProbe Probe;
	const int32 NumCounted = tbb::this_task_arena::max_concurrency();
	for (auto _ : State)
	{
		Probe.Begin(State, State.range(0));
		tbb::parallel_for(tbb::blocked_range<int64>(0, NumJoinItems), [&](const tbb::blocked_range<int64>& Range)
		{
			for (int64 Index = Range.begin(); Index < Range.end(); ++Index)
			{
				Probe.RunItem(Index);
			}
		});
		Probe.End(NumCounted);
	}
	Probe.Report(State, NumCounted);
}
BENCHMARK(BM_LoopJoin_Tbb)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

// What idle workers cost: after 20 ms of loops that every thread joins, the CPU time the process
// spends with nothing to do, the caller asleep and its own time left out: "SettleCpuMs" over the
// first 50 ms (the workers' spins and whatever they do before they sleep), "IdleCpuMsPerS" in
// milliseconds per second over the next second. Sleeping workers cost none.
namespace
{
	// The CPU time of every thread of the process but the caller, to the nanosecond. Each thread's
	// own clock is read: the process clock adds up what the threads had been charged at their last
	// tick or switch, so a worker that spun through the whole busy phase without sleeping would
	// have milliseconds of it charged only inside the settle window.
	double GetProcessCpuSecondsButCaller()
	{
		const pid_t Caller = pid_t(syscall(SYS_gettid));
		double Seconds = 0.0;
		DIR* const Tasks = opendir("/proc/self/task");
		check(Tasks);
		while (const dirent* const Entry = readdir(Tasks))
		{
			const pid_t Thread = pid_t(std::atoi(Entry->d_name));
			if (Thread <= 0 || Thread == Caller)
			{
				continue;
			}
			// The kernel's clock id of another thread's run time (as clock_getcpuclockid makes for a
			// process, with the per-thread bit set); a thread that ended meanwhile fails and counts none.
			const clockid_t Clock = clockid_t((~unsigned(Thread) << 3) | 6u);
			timespec Time;
			if (clock_gettime(Clock, &Time) == 0)
			{
				Seconds += double(Time.tv_sec) + double(Time.tv_nsec) * 1e-9;
			}
		}
		closedir(Tasks);
		return Seconds;
	}

	template <typename LoopType>
	void RunIdleCost(benchmark::State& State, LoopType&& Loop)
	{
		constexpr double BusySeconds = 20e-3;
		constexpr double SettleSeconds = 50e-3;
		constexpr double IdleSeconds = 1.0;
		FJoinProbe Probe;
		double SettleCpuSeconds = 0.0;
		double IdleCpuSeconds = 0.0;
		for (auto _ : State)
		{
			const double BusyEnd = FPlatformTime::Seconds() + BusySeconds;
			while (FPlatformTime::Seconds() < BusyEnd)
			{
				Loop(Probe);
			}
			const double Start = GetProcessCpuSecondsButCaller();
			std::this_thread::sleep_for(std::chrono::duration<double>(SettleSeconds));
			const double Settled = GetProcessCpuSecondsButCaller();
			std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds));
			SettleCpuSeconds += Settled - Start;
			IdleCpuSeconds += GetProcessCpuSecondsButCaller() - Settled;
		}
		State.counters["SettleCpuMs"] = SettleCpuSeconds * 1e3 / double(State.iterations());
		State.counters["IdleCpuMsPerS"] = IdleCpuSeconds * 1e3 / (IdleSeconds * double(State.iterations()));
	}
}

static void BM_IdleWorkers_Dized(benchmark::State& State)
{
	RunIdleCost(State, [](FJoinProbe& Probe)
	{
		Dized::ParallelFor(NumJoinItems, [&](int64 Start, int64 End)
		{
			for (int64 Index = Start; Index < End; ++Index)
			{
				Probe.RunItem(Index);
			}
		});
	});
}
BENCHMARK(BM_IdleWorkers_Dized)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_IdleWorkers_Tbb(benchmark::State& State)
{
	RunIdleCost(State, [](FJoinProbe& Probe)
	{
		tbb::parallel_for(tbb::blocked_range<int64>(0, NumJoinItems), [&](const tbb::blocked_range<int64>& Range)
		{
			for (int64 Index = Range.begin(); Index < Range.end(); ++Index)
			{
				Probe.RunItem(Index);
			}
		});
	});
}
BENCHMARK(BM_IdleWorkers_Tbb)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The square-root loop of Dized::ParallelFor with its chunks counted by thread. Its chunks are one
// per thread it counts, so a loop takes one chunk's time only when every one of those threads starts
// a chunk before the first chunks end: "Rounds" is the most chunks one thread ran in a loop (1 when
// they all did), "Threads" how many threads ran a chunk, both averaged over the loops. A loop of
// two rounds takes about twice as long: the part of the gap that is workers joining late.
// "Sleeps" is how many times per loop a worker fell asleep: each costs a wake-up later, which the
// loop that needs the worker waits for.
// "FgSleeps" and "BgSleeps" split it by pool, and "FgChunks", "BgChunks" and "CallerChunks" count
// the chunks per loop that foreground workers, background workers and the caller ran: a loop from
// the game thread has one chunk per worker of either pool, so a pool whose workers do not all come
// shows as its count short of its size and the others' above theirs.
namespace
{
	std::atomic<int64> NumWorkerSleeps{0};
	// The same by pool: 0 foreground, 1 background.
	std::atomic<int64> NumWorkerSleepsByPool[2] = {};

	// Which kind of thread the calling one is, by the name the scheduler gives its workers:
	// 0 a foreground worker, 1 a background worker, 2 any other thread (a loop's caller).
	int32 GetThreadKind()
	{
		thread_local const int32 Kind = []
		{
			char Name[16] = {};
			pthread_getname_np(pthread_self(), Name, sizeof(Name));
			return std::strncmp(Name, "FG ", 3) == 0 ? 0 : std::strncmp(Name, "BG ", 3) == 0 ? 1 : 2;
		}();
		return Kind;
	}
}

static void BM_SquareRootLoop_DizedRounds(benchmark::State& State)
{
	LowLevelTasks::FScheduler::OnWorkerSleepsForTests.store(+[]
	{
		NumWorkerSleeps.fetch_add(1, std::memory_order_relaxed);
		NumWorkerSleepsByPool[GetThreadKind() == 0 ? 0 : 1].fetch_add(1, std::memory_order_relaxed);
	});
	NumWorkerSleeps.store(0);
	NumWorkerSleepsByPool[0].store(0);
	NumWorkerSleepsByPool[1].store(0);
	const int64 Num = State.range(0);
	std::unique_ptr<float[]> Values(new float[Num]());
	constexpr int32 MaxCountedThreads = 1024;
	std::unique_ptr<std::atomic<int32>[]> NumChunks(new std::atomic<int32>[MaxCountedThreads]());
	std::atomic<int64> NumChunksByKind[3] = {};
	int64 SumRounds = 0;
	int64 SumThreads = 0;
	for (auto _ : State)
	{
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			for (int64 Index = Start; Index < End; ++Index)
			{
				FillSquareRoot(Values.get(), Index);
			}
			NumChunks[std::min(GetJoinThread(), MaxCountedThreads - 1)].fetch_add(1, std::memory_order_relaxed);
			NumChunksByKind[GetThreadKind()].fetch_add(1, std::memory_order_relaxed);
		});
		benchmark::ClobberMemory();
		int32 Rounds = 0;
		const int32 NumThreads = std::min(NextJoinThread.load(), MaxCountedThreads);
		for (int32 Thread = 0; Thread < NumThreads; ++Thread)
		{
			const int32 Count = NumChunks[Thread].exchange(0, std::memory_order_relaxed);
			Rounds = std::max(Rounds, Count);
			SumThreads += Count != 0 ? 1 : 0;
		}
		SumRounds += Rounds;
	}
	State.SetItemsProcessed(State.iterations() * Num);
	State.counters["Rounds"] = double(SumRounds) / double(std::max<int64>(1, State.iterations()));
	State.counters["Threads"] = double(SumThreads) / double(std::max<int64>(1, State.iterations()));
	LowLevelTasks::FScheduler::OnWorkerSleepsForTests.store(nullptr);
	State.counters["Sleeps"] = double(NumWorkerSleeps.load()) / double(std::max<int64>(1, State.iterations()));
	State.counters["FgSleeps"] = double(NumWorkerSleepsByPool[0].load()) / double(std::max<int64>(1, State.iterations()));
	State.counters["BgSleeps"] = double(NumWorkerSleepsByPool[1].load()) / double(std::max<int64>(1, State.iterations()));
	// Chunks per loop run by foreground workers, background workers and the caller.
	State.counters["FgChunks"] = double(NumChunksByKind[0].load()) / double(std::max<int64>(1, State.iterations()));
	State.counters["BgChunks"] = double(NumChunksByKind[1].load()) / double(std::max<int64>(1, State.iterations()));
	State.counters["CallerChunks"] = double(NumChunksByKind[2].load()) / double(std::max<int64>(1, State.iterations()));
}
BENCHMARK(BM_SquareRootLoop_DizedRounds)->Arg(10000)->Arg(10000000)->UseRealTime();

// Where a square-root loop's time goes, thread by thread: each range a body runs records its thread,
// start and end, and each loop is summed up from them, averaged over the loops (all in us from the
// call): "JoinUs" when the last thread that ran anything started its first range, "EndUs" when the
// last range ended and "ReturnUs" when the call returned (the caller's wait past it), "MaxBusyUs"
// and "MeanBusyUs" the most and the mean time a thread spent in ranges (a thread slowed by a shared
// core or by memory shows as a gap between the two), and "Threads" how many threads ran a range.
// Ours runs one range per chunk; oneTBB's many ranges per thread. Ours also reports
// "SlowestSwitched", the share of loops whose slowest thread was switched out by this machine's
// kernel during one of its ranges, for another thread: when the gap shows with it near 0, that
// thread ran on its own CPU the whole time, slower than the others (memory, or a virtual CPU the
// host shares with another). Two system calls per range count it, so only loops of a few long
// ranges count it; in oneTBB's hundreds of short ranges they would slow the loop.
namespace
{
	struct FTimelineProbe
	{
		struct FRange
		{
			uint64 StartNs;
			uint64 EndNs;
			int32 Thread;
			bool bSwitched;
		};
		static constexpr int32 MaxRanges = 4096;
		std::unique_ptr<FRange[]> Ranges{new FRange[MaxRanges]};
		std::atomic<int32> NumRanges{0};
		uint64 LoopStartNs = 0;
		double SumJoinNs = 0.0;
		double SumEndNs = 0.0;
		double SumReturnNs = 0.0;
		double SumMaxBusyNs = 0.0;
		double SumMeanBusyNs = 0.0;
		int64 NumSlowestSwitched = 0;
		int64 SumThreads = 0;
		bool bCountSwitches = false;
		int64 NumLoops = 0;

		void Begin()
		{
			NumRanges.store(0, std::memory_order_relaxed);
			LoopStartNs = FPlatformTime::Cycles64();
		}

		template<typename BodyType>
		void RunRange(BodyType&& Body)
		{
			const int64 SwitchesBefore = bCountSwitches ? GetInvoluntarySwitches() : 0;
			const uint64 Start = FPlatformTime::Cycles64();
			Body();
			const uint64 End = FPlatformTime::Cycles64();
			const bool bSwitched = bCountSwitches && GetInvoluntarySwitches() != SwitchesBefore;
			const int32 Slot = NumRanges.fetch_add(1, std::memory_order_relaxed);
			if (Slot < MaxRanges)
			{
				Ranges[Slot] = {Start, End, GetJoinThread(), bSwitched};
			}
		}

		void End()
		{
			const uint64 ReturnNs = FPlatformTime::Cycles64();
			const int32 Num = std::min(NumRanges.load(), MaxRanges);
			std::vector<uint64> FirstNs(NextJoinThread.load(), ~uint64(0));
			std::vector<uint64> BusyNs(FirstNs.size(), 0);
			std::vector<bool> bSwitched(FirstNs.size(), false);
			uint64 LastEndNs = LoopStartNs;
			for (int32 Index = 0; Index < Num; ++Index)
			{
				const FRange& Range = Ranges[Index];
				FirstNs[Range.Thread] = std::min(FirstNs[Range.Thread], Range.StartNs);
				BusyNs[Range.Thread] += Range.EndNs - Range.StartNs;
				bSwitched[Range.Thread] = bSwitched[Range.Thread] || Range.bSwitched;
				LastEndNs = std::max(LastEndNs, Range.EndNs);
			}
			int32 NumThreads = 0;
			uint64 JoinNs = 0;
			uint64 MaxBusyNs = 0;
			bool bSlowestSwitched = false;
			uint64 SumBusyNs = 0;
			for (size_t Thread = 0; Thread < FirstNs.size(); ++Thread)
			{
				if (FirstNs[Thread] != ~uint64(0))
				{
					++NumThreads;
					JoinNs = std::max(JoinNs, FirstNs[Thread] - LoopStartNs);
					if (BusyNs[Thread] > MaxBusyNs)
					{
						MaxBusyNs = BusyNs[Thread];
						bSlowestSwitched = bSwitched[Thread];
					}
					SumBusyNs += BusyNs[Thread];
				}
			}
			SumJoinNs += double(JoinNs);
			SumEndNs += double(LastEndNs - LoopStartNs);
			SumReturnNs += double(ReturnNs - LoopStartNs);
			SumMaxBusyNs += double(MaxBusyNs);
			SumMeanBusyNs += NumThreads ? double(SumBusyNs) / double(NumThreads) : 0.0;
			NumSlowestSwitched += bSlowestSwitched ? 1 : 0;
			SumThreads += NumThreads;
			++NumLoops;
		}

		void Report(benchmark::State& State) const
		{
			const double Loops = double(std::max<int64>(1, NumLoops));
			State.counters["JoinUs"] = SumJoinNs / Loops / 1000.0;
			State.counters["EndUs"] = SumEndNs / Loops / 1000.0;
			State.counters["ReturnUs"] = SumReturnNs / Loops / 1000.0;
			State.counters["MaxBusyUs"] = SumMaxBusyNs / Loops / 1000.0;
			State.counters["MeanBusyUs"] = SumMeanBusyNs / Loops / 1000.0;
			State.counters["Threads"] = double(SumThreads) / Loops;
			if (bCountSwitches)
			{
				State.counters["SlowestSwitched"] = double(NumSlowestSwitched) / Loops;
			}
		}

		// The calling thread's involuntary context switches so far.
		static int64 GetInvoluntarySwitches()
		{
			rusage Usage;
			getrusage(RUSAGE_THREAD, &Usage);
			return Usage.ru_nivcsw;
		}
	};
}

namespace
{
	// The square-root body over State's count, run by Loop(Num, Body(Start, End)) with each range
	// recorded (and whether its thread was switched out in it, when bCountSwitches).
	template <typename LoopType>
	void RunSquareRootTimeline(benchmark::State& State, bool bCountSwitches, LoopType&& Loop)
	{
		const int64 Num = State.range(0);
		std::unique_ptr<float[]> Values(new float[Num]());
		FTimelineProbe Probe;
		Probe.bCountSwitches = bCountSwitches;
		for (auto _ : State)
		{
			Probe.Begin();
			Loop(Num, [&](int64 Start, int64 End)
			{
				Probe.RunRange([&]
				{
					for (int64 Index = Start; Index < End; ++Index)
					{
						FillSquareRoot(Values.get(), Index);
					}
				});
			});
			Probe.End();
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
		Probe.Report(State);
	}
}

static void BM_SquareRootLoop_DizedTimeline(benchmark::State& State)
{
	RunSquareRootTimeline(State, true, [](int64 Num, auto&& Body) { Dized::ParallelFor(Num, Body); });
}
BENCHMARK(BM_SquareRootLoop_DizedTimeline)->Arg(10000000)->UseRealTime();

static void BM_SquareRootLoop_TbbTimeline(benchmark::State& State)
{
	RunSquareRootTimeline(State, false, [](int64 Num, auto&& Body)
	{
		tbb::parallel_for(tbb::blocked_range<int64>(0, Num), [&Body](const tbb::blocked_range<int64>& Range) { Body(Range.begin(), Range.end()); });
	});
}
BENCHMARK(BM_SquareRootLoop_TbbTimeline)->Arg(10000000)->UseRealTime();

///////////////////////////////////////////////////////////////////////////////
// A sum over 1e8 floats (memory bound at high counts). Argument: workers besides the caller,
// -1 for one per remaining logical processor. The bytes-per-second counter shows the bandwidth.

namespace
{
	constexpr int64 NumSummed = 100000000;

	const float* GetSummedValues()
	{
		static const std::unique_ptr<float[]> Values = []
		{
			std::unique_ptr<float[]> Result(new float[NumSummed]);
			for (int64 Index = 0; Index < NumSummed; ++Index)
			{
				Result[Index] = float(Index & 1023);
			}
			return Result;
		}();
		return Values.get();
	}

	// Four independent partial sums of two doubles each: one running sum waits on each add (about
	// 1.3 billion floats a second per thread here), so that a few threads could not read as fast as
	// memory delivers and the sum would measure the adds rather than the loop. The values are small
	// integers: every order of the adds gives the same total.
	double SumRange(const float* Values, int64 Start, int64 End)
	{
		__m128d Sum0 = _mm_setzero_pd(), Sum1 = Sum0, Sum2 = Sum0, Sum3 = Sum0;
		int64 Index = Start;
		for (; Index + 8 <= End; Index += 8)
		{
			const __m128 Low = _mm_loadu_ps(Values + Index);
			const __m128 High = _mm_loadu_ps(Values + Index + 4);
			Sum0 = _mm_add_pd(Sum0, _mm_cvtps_pd(Low));
			Sum1 = _mm_add_pd(Sum1, _mm_cvtps_pd(_mm_movehl_ps(Low, Low)));
			Sum2 = _mm_add_pd(Sum2, _mm_cvtps_pd(High));
			Sum3 = _mm_add_pd(Sum3, _mm_cvtps_pd(_mm_movehl_ps(High, High)));
		}
		double Lanes[2];
		_mm_storeu_pd(Lanes, _mm_add_pd(_mm_add_pd(Sum0, Sum1), _mm_add_pd(Sum2, Sum3)));
		double Sum = Lanes[0] + Lanes[1];
		for (; Index < End; ++Index)
		{
			Sum += Values[Index];
		}
		return Sum;
	}

	void AddAtomic(std::atomic<double>& Total, double Value)
	{
		double Expected = Total.load();
		while (!Total.compare_exchange_weak(Expected, Expected + Value))
		{
		}
	}
}

static void SumArguments(benchmark::internal::Benchmark* Benchmark)
{
	Benchmark->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(-1);
}

// Restarts the pools with State's worker count for a sum of ours; -1 (the run skipped) where two
// pools cannot be made of it.
static int32 RestartForSum(benchmark::State& State)
{
	const int32 NumWorkers = ResolveNumWorkers(State.range(0));
	if (NumWorkers == 1)
	{
		State.SkipWithError("two pools need at least two workers");
		return -1;
	}
	RestartWithWorkers(NumWorkers);
	return NumWorkers;
}

static void BM_Sum_Dized(benchmark::State& State)
{
	const float* Values = GetSummedValues();
	FWorkerCountsScope Restore;
	const int32 NumWorkers = RestartForSum(State);
	if (NumWorkers < 0)
	{
		return;
	}
	std::atomic<double> Total{0.0};
	for (auto _ : State)
	{
		Total.store(0.0);
		Dized::ParallelFor(NumSummed, [&](int64 Start, int64 End) { AddAtomic(Total, SumRange(Values, Start, End)); });
	}
	benchmark::DoNotOptimize(Total.load());
	State.SetBytesProcessed(State.iterations() * NumSummed * int64(sizeof(float)));
	State.counters["Threads"] = double(NumWorkers + 1);
}
BENCHMARK(BM_Sum_Dized)->Apply(SumArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

// The platform loop over blocks of 65,536 floats: its batches are claimed as threads become free.
static void BM_Sum_Platform(benchmark::State& State)
{
	const float* Values = GetSummedValues();
	FWorkerCountsScope Restore;
	const int32 NumWorkers = RestartForSum(State);
	if (NumWorkers < 0)
	{
		return;
	}
	constexpr int64 BlockSize = 1 << 16;
	const int32 NumBlocks = int32((NumSummed + BlockSize - 1) / BlockSize);
	std::atomic<double> Total{0.0};
	for (auto _ : State)
	{
		Total.store(0.0);
		ParallelFor(NumBlocks, [&](int32 Block)
		{
			AddAtomic(Total, SumRange(Values, Block * BlockSize, std::min(NumSummed, (Block + 1) * BlockSize)));
		});
	}
	benchmark::DoNotOptimize(Total.load());
	State.SetBytesProcessed(State.iterations() * NumSummed * int64(sizeof(float)));
	State.counters["Threads"] = double(NumWorkers + 1);
}
BENCHMARK(BM_Sum_Platform)->Apply(SumArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_Sum_Tbb(benchmark::State& State)
{
	const float* Values = GetSummedValues();
	const int32 NumWorkers = ResolveNumWorkers(State.range(0));
	// The arena's concurrency counts the calling thread, as ours does.
	tbb::task_arena Arena(NumWorkers + 1);
	std::atomic<double> Total{0.0};
	for (auto _ : State)
	{
		Total.store(0.0);
		Arena.execute([&]
		{
			tbb::parallel_for(tbb::blocked_range<int64>(0, NumSummed), [&](const tbb::blocked_range<int64>& Range)
			{
				AddAtomic(Total, SumRange(Values, Range.begin(), Range.end()));
			});
		});
	}
	benchmark::DoNotOptimize(Total.load());
	State.SetBytesProcessed(State.iterations() * NumSummed * int64(sizeof(float)));
	State.counters["Threads"] = double(NumWorkers + 1);
}
BENCHMARK(BM_Sum_Tbb)->Apply(SumArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

// The bandwidth the sums are held against: the same floats read by plain threads, one per worker
// and the caller, each taking blocks of a million floats from a shared counter (so that a thread the
// busy machine holds back costs its share, not the whole read), with four independent vector sums
// so that each waits on loads only. The threads live across iterations and meet at two barriers.
static void BM_Sum_StreamingRead(benchmark::State& State)
{
	const float* Values = GetSummedValues();
	const int32 NumThreads = ResolveNumWorkers(State.range(0)) + 1;
	constexpr int64 BlockSize = 1 << 20;
	constexpr int64 NumBlocks = (NumSummed + BlockSize - 1) / BlockSize;
	std::atomic<int64> NextBlock{0};
	std::atomic<bool> bStop{false};
	std::barrier StartBarrier(NumThreads);
	std::barrier EndBarrier(NumThreads);
	auto ReadBlocks = [&]
	{
		__m128i Sum0 = _mm_setzero_si128(), Sum1 = Sum0, Sum2 = Sum0, Sum3 = Sum0;
		for (int64 Block = NextBlock.fetch_add(1); Block < NumBlocks; Block = NextBlock.fetch_add(1))
		{
			const float* Data = Values + Block * BlockSize;
			const int64 Num = std::min(BlockSize, NumSummed - Block * BlockSize);
			int64 Index = 0;
			for (; Index + 16 <= Num; Index += 16)
			{
				Sum0 = _mm_add_epi32(Sum0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index)));
				Sum1 = _mm_add_epi32(Sum1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index + 4)));
				Sum2 = _mm_add_epi32(Sum2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index + 8)));
				Sum3 = _mm_add_epi32(Sum3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Index + 12)));
			}
			for (; Index < Num; ++Index)
			{
				Sum0 = _mm_add_epi32(Sum0, _mm_castps_si128(_mm_load_ss(Data + Index)));
			}
		}
		__m128i Sum = _mm_add_epi32(_mm_add_epi32(Sum0, Sum1), _mm_add_epi32(Sum2, Sum3));
		benchmark::DoNotOptimize(Sum);
	};
	std::vector<std::thread> Threads;
	for (int32 Thread = 1; Thread < NumThreads; ++Thread)
	{
		Threads.emplace_back([&]
		{
			while (true)
			{
				StartBarrier.arrive_and_wait();
				if (bStop.load())
				{
					return;
				}
				ReadBlocks();
				EndBarrier.arrive_and_wait();
			}
		});
	}
	for (auto _ : State)
	{
		NextBlock.store(0);
		StartBarrier.arrive_and_wait();
		ReadBlocks();
		EndBarrier.arrive_and_wait();
	}
	bStop.store(true);
	StartBarrier.arrive_and_wait();
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	State.SetBytesProcessed(State.iterations() * NumSummed * int64(sizeof(float)));
	State.counters["Threads"] = double(NumThreads);
}
BENCHMARK(BM_Sum_StreamingRead)->Apply(SumArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

// Where a sum's time goes, thread by thread, with the counters of the square-root timelines above
// (all in us from the call): a thread that starts late or reads slower than the others, or one that
// runs two chunks, shows in "JoinUs", "MaxBusyUs" against "MeanBusyUs", and "Threads"; ours also
// reports "SlowestSwitched".
namespace
{
	// Each loop passes the body the ranges it runs: Loop(Body), Body(Start, End).
	template <typename LoopType>
	void RunSumTimeline(benchmark::State& State, bool bCountSwitches, LoopType&& Loop)
	{
		const float* Values = GetSummedValues();
		std::atomic<double> Total{0.0};
		FTimelineProbe Probe;
		Probe.bCountSwitches = bCountSwitches;
		for (auto _ : State)
		{
			Total.store(0.0);
			Probe.Begin();
			Loop([&](int64 Start, int64 End)
			{
				Probe.RunRange([&] { AddAtomic(Total, SumRange(Values, Start, End)); });
			});
			Probe.End();
		}
		benchmark::DoNotOptimize(Total.load());
		State.SetBytesProcessed(State.iterations() * NumSummed * int64(sizeof(float)));
		Probe.Report(State);
	}
}

static void BM_Sum_DizedTimeline(benchmark::State& State)
{
	FWorkerCountsScope Restore;
	if (RestartForSum(State) < 0)
	{
		return;
	}
	RunSumTimeline(State, true, [](auto&& Body) { Dized::ParallelFor(NumSummed, Body); });
}
BENCHMARK(BM_Sum_DizedTimeline)->Arg(4)->Arg(-1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The platform loop's sum, each block of 65,536 floats a range.
static void BM_Sum_PlatformTimeline(benchmark::State& State)
{
	FWorkerCountsScope Restore;
	if (RestartForSum(State) < 0)
	{
		return;
	}
	RunSumTimeline(State, false, [](auto&& Body)
	{
		constexpr int64 BlockSize = 1 << 16;
		const int32 NumBlocks = int32((NumSummed + BlockSize - 1) / BlockSize);
		ParallelFor(NumBlocks, [&Body](int32 Block) { Body(Block * BlockSize, std::min(NumSummed, (Block + 1) * BlockSize)); });
	});
}
BENCHMARK(BM_Sum_PlatformTimeline)->Arg(4)->Arg(-1)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_Sum_TbbTimeline(benchmark::State& State)
{
	tbb::task_arena Arena(ResolveNumWorkers(State.range(0)) + 1);
	RunSumTimeline(State, false, [&Arena](auto&& Body)
	{
		Arena.execute([&Body]
		{
			tbb::parallel_for(tbb::blocked_range<int64>(0, NumSummed), [&Body](const tbb::blocked_range<int64>& Range) { Body(Range.begin(), Range.end()); });
		});
	});
}
BENCHMARK(BM_Sum_TbbTimeline)->Arg(4)->Arg(-1)->UseRealTime()->Unit(benchmark::kMillisecond);

///////////////////////////////////////////////////////////////////////////////
// Game-thread dispatches of a voxel task context drained in one pass: cost per task

static void BM_GameThreadQueueDrain(benchmark::State& State)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Benchmark")));
	const int32 NumTasks = int32(State.range(0));
	int64 Sum = 0;
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::GameThread, [&Sum, Index]
			{
				Sum += Index;
			});
		}
		bool bAnyProcessed = false;
		Context->ProcessGameThreadTasks(bAnyProcessed);
	}
	benchmark::DoNotOptimize(Sum);
	State.SetItemsProcessed(State.iterations() * NumTasks);
}
BENCHMARK(BM_GameThreadQueueDrain)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
