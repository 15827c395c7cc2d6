/*
 * Measures what it costs to send work through a task context or a parallel loop. The benchmarks
 * depend on main, which marks its own thread as the game thread, starts the scheduler's workers
 * and brings up the voxel module before running them. They share one scheduler, so the scaling
 * benchmark, which changes the worker counts, puts the old ones back when it ends.
 */
#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTLS.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "VoxelMinimal/VoxelParallelFor.h"
#include "VoxelMinimal/VoxelTaskContext.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>

// Background dispatch of empty tasks on one context and the wait for all of them: the cost per
// task of the cap, the queue pages and the drain. Argument: the context's cap.
static void BM_BackgroundDispatchAndDrain(benchmark::State& State)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Benchmark")), int32(State.range(0)));
	constexpr int32 NumTasks = 100000;
	std::atomic<int64> Sum{0};
	// Largest excess of running tasks over the cap, sampled after each dispatch: 10 running with a
	// cap of 8 records 2. It starts at 0, so staying under the cap reports 0.
	int32 MaxOverCap = 0;
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			// Index is copied because the loop moves on before the task runs. Sum is shared by
			// reference between workers, hence the atomic; relaxed order is enough for a plain
			// total.
			Context->Dispatch(EVoxelTaskThread::Background, [&Sum, Index]
			{
				Sum.fetch_add(Index, std::memory_order_relaxed);
			});
			MaxOverCap = FMath::Max(MaxOverCap, Context->GetNumRunningBackgroundTasks() - Context->GetMaxBackgroundTasks());
		}
		// Waiting inside the timed loop counts the drain and keeps tasks from spilling into the
		// next iteration.
		Context->FlushAllTasks();
	}
	benchmark::DoNotOptimize(Sum.load());
	State.SetItemsProcessed(State.iterations() * NumTasks);
	State.counters["MaxOverCap"] = double(MaxOverCap);
}
// Wall time is used because the tasks run on workers, which the benchmark thread's CPU time would
// miss.
BENCHMARK(BM_BackgroundDispatchAndDrain)->Arg(256)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// Game-thread dispatches drained in one pass.
static void BM_GameThreadQueueDrain(benchmark::State& State)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Benchmark")));
	const int32 NumTasks = int32(State.range(0));
	// A plain integer is enough, since these tasks run on the thread that drains the queue.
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
BENCHMARK(BM_GameThreadQueueDrain)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The fixed cost of a parallel loop over a few items, against the plain loop it replaces.
static void BM_ParallelForOverhead(benchmark::State& State)
{
	const int64 Num = State.range(0);
	// The trailing parentheses zero the array, so the additions start from defined values.
	std::unique_ptr<float[]> Values(new float[Num]());
	for (auto _ : State)
	{
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			for (int64 Index = Start; Index < End; ++Index)
			{
				// Needs no locking as long as the ranges handed out do not overlap.
				Values[Index] += 1.0f;
			}
		});
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_ParallelForOverhead)->RangeMultiplier(4)->Range(16, 1024)->UseRealTime();

// Same sizes and body as BM_ParallelForOverhead, so the gap between the two is the price of the
// parallel loop.
static void BM_PlainLoopBaseline(benchmark::State& State)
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
BENCHMARK(BM_PlainLoopBaseline)->RangeMultiplier(4)->Range(16, 1024);

// A sum over 1e8 floats with the scheduler at 1, 2, 4 and all foreground workers (0 = all).
static void BM_ParallelForScaling(benchmark::State& State)
{
	constexpr int64 Num = 100000000;
	// Built once and kept for all worker counts: 1e8 floats take 400 MB.
	static std::unique_ptr<float[]> Values = []
	{
		std::unique_ptr<float[]> Result(new float[Num]);
		for (int64 Index = 0; Index < Num; ++Index)
		{
			// Whole numbers up to 1023 keep the total near 5e10, which a double holds exactly, so
			// the order in which ranges are added does not change it.
			Result[Index] = float(Index & 1023);
		}
		return Result;
	}();

	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	const uint32 SavedForeground = Scheduler.GetNumForegroundWorkers();
	const uint32 SavedBackground = Scheduler.GetNumBackgroundWorkers();
	const uint32 NumWorkers = State.range(0) > 0 ? uint32(State.range(0)) : uint32(FPlatformMisc::NumberOfCoresIncludingHyperthreads());
	// Done outside the timed loop, so restarting the workers is not measured.
	Scheduler.RestartWorkers(NumWorkers, 1);

	std::atomic<double> Total{0.0};
	for (auto _ : State)
	{
		Total.store(0.0);
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			// Summing locally touches the shared atomic once per range instead of once per
			// element.
			double Sum = 0.0;
			for (int64 Index = Start; Index < End; ++Index)
			{
				Sum += Values[Index];
			}
			Total.fetch_add(Sum);
		});
	}
	benchmark::DoNotOptimize(Total.load());
	State.SetItemsProcessed(State.iterations() * Num);
	State.counters["Workers"] = double(NumWorkers);
	// Restores the saved counts, or later benchmarks would run on this one's pool.
	Scheduler.RestartWorkers(SavedForeground, SavedBackground);
}
BENCHMARK(BM_ParallelForScaling)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	LowLevelTasks::FScheduler::Get().StartWorkers();

	// The voxel foundation comes up as in the engine: module start-up, the registration phases,
	// then the end of the post-default loading phase runs its start-up functions.
	FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore")));
	// Runs the phases in ascending enum order, after the module load and before the loading-phase
	// broadcast.
	for (int32 Phase = 0; Phase < int32(EDelayedRegisterRunPhase::NumPhases); ++Phase)
	{
		FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
	}
	IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	// Modules are unloaded while the workers still run, the reverse of the start-up order.
	FModuleManager::Get().UnloadModulesAtShutdown();
	LowLevelTasks::FScheduler::Get().StopWorkers();
	return 0;
}
