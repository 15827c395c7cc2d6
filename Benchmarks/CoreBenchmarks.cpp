/*
 * Measures what handing work to other threads costs, with tiny tasks launched through two task
 * interfaces and a square-root fill run in parallel and serially. Both task benchmarks add each
 * index to an atomic sum, and both fills call one per-element function, so within a pair the
 * payload matches and the dispatch differs. The calling thread is registered as the game thread
 * and the workers are started before the benchmarks run.
 */
#include "Async/Fundamental/Scheduler.h"
#include "Async/ParallelFor.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Tasks/Task.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

// Launch and wait of many tiny tasks: the cost of a dispatch through the task system.
static void BM_TaskLaunchAndWait(benchmark::State& State)
{
	const int32 NumTasks = int32(State.range(0));
	std::vector<UE::Tasks::FTask> Tasks;
	Tasks.reserve(NumTasks);
	std::atomic<int64> Sum{0};
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			// Index is captured by value because the loop moves on before the task may run; Sum
			// can be a reference because the wait below ends before it goes out of scope.
			Tasks.push_back(UE::Tasks::Launch(TEXT("Tiny"), [&Sum, Index] { Sum.fetch_add(Index, std::memory_order_relaxed); }));
		}
		UE::Tasks::Wait(Tasks);
		// Keeps the reserved capacity, so later iterations push without reallocating, and stops
		// them waiting again on finished tasks.
		Tasks.clear();
	}
	benchmark::DoNotOptimize(Sum.load());
	State.SetItemsProcessed(State.iterations() * NumTasks);
}
// Wall time sets the rate, since work done on the workers does not show in the calling thread's
// CPU time.
BENCHMARK(BM_TaskLaunchAndWait)->Arg(100)->Arg(10000)->UseRealTime();

// The same at the scheduler's own level: caller-owned tasks, no reference counting.
static void BM_LowLevelLaunchAndWait(benchmark::State& State)
{
	const int32 NumTasks = int32(State.range(0));
	std::unique_ptr<LowLevelTasks::FTask[]> Tasks(new LowLevelTasks::FTask[NumTasks]);
	std::atomic<int64> Sum{0};
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			Tasks[Index].Init(TEXT("Tiny"), LowLevelTasks::ETaskPriority::Normal, [&Sum, Index] { Sum.fetch_add(Index, std::memory_order_relaxed); });
			LowLevelTasks::TryLaunch(Tasks[Index]);
		}
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			LowLevelTasks::FTask& Task = Tasks[Index];
			// Only a false result needs the wait. Every task must be finished before the iteration
			// ends, because the next one calls Init on the same objects.
			if (!Scheduler.TryRetractAndExecute(Task))
			{
				Scheduler.WaitUntil([&Task] { return Task.IsCompleted(); });
			}
		}
	}
	benchmark::DoNotOptimize(Sum.load());
	State.SetItemsProcessed(State.iterations() * NumTasks);
}
BENCHMARK(BM_LowLevelLaunchAndWait)->Arg(100)->Arg(10000)->UseRealTime();

static void FillSquareRoots(std::vector<float>& Values, int32 Index)
{
	// Each index writes its own element of a vector already at full size, so parallel calls need
	// no lock.
	Values[Index] = std::sqrt(float(Index) + 0.5f);
}

static void BM_ParallelFor(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	std::vector<float> Values(Num);
	for (auto _ : State)
	{
		ParallelFor(Num, [&Values](int32 Index) { FillSquareRoots(Values, Index); });
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
// Runs 10000, 100000, 1000000 and 10000000 elements, the same sizes as the serial loop.
BENCHMARK(BM_ParallelFor)->RangeMultiplier(10)->Range(10000, 10000000)->UseRealTime();

// The single-threaded loop the parallel one is measured against.
static void BM_SerialLoop(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	std::vector<float> Values(Num);
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < Num; ++Index)
		{
			FillSquareRoots(Values, Index);
		}
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_SerialLoop)->RangeMultiplier(10)->Range(10000, 10000000)->UseRealTime();

int main(int argc, char** argv)
{
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	LowLevelTasks::FScheduler::Get().StartWorkers();

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	LowLevelTasks::FScheduler::Get().StopWorkers();
	return 0;
}
