#include "VoxelBenchmarkMain.h"
#include "Dependencies/VoxelDependencyCollector.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
	constexpr int32 NumHits = 1000;

	FVoxelBox HitBox(const int32 Index)
	{
		return FVoxelBox(FVector(Index * 2, 0, 0), FVector(Index * 2 + 1, 1, 1));
	}

	TSharedRef<FVoxelDependencyTracker> MakeTracker(const FVoxelDependency& Dependency, const FVoxelBox& Bounds, std::atomic<int64>& NumCalls)
	{
		FVoxelDependencyCollector Collector(FName(TEXT("Benchmark")));
		Collector.AddDependency(Dependency, Bounds);
		return Collector.Finalize(nullptr, [&NumCalls](const FVoxelInvalidationToken&)
		{
			NumCalls.fetch_add(1, std::memory_order_relaxed);
		});
	}
}

// One dependency holding State.range(0) trackers, of which the same 1,000 are hit by one box
// change; the others read far away. Argument 1: invalidate from the game thread (1) or from
// another thread (0, so the filter stays serial). The 1,000 trackers are remade between
// iterations, outside the timing.
static void BM_InvalidateBoxAtScale(benchmark::State& State)
{
	const int32 NumTrackers = int32(State.range(0));
	const bool bGameThread = State.range(1) != 0;
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Benchmark"));
	std::atomic<int64> NumCalls{0};

	TArray<TSharedRef<FVoxelDependencyTracker>> Misses;
	Misses.Reserve(NumTrackers - NumHits);
	for (int32 Index = NumHits; Index < NumTrackers; Index++)
	{
		Misses.Add(MakeTracker(*Dependency, HitBox(Index + 1000000), NumCalls));
	}
	const FVoxelBox Change(FVector(0, 0, 0), FVector(NumHits * 2, 1, 1));

	TArray<TSharedRef<FVoxelDependencyTracker>> Hits;
	for (auto _ : State)
	{
		Hits.Reset();
		for (int32 Index = 0; Index < NumHits; Index++)
		{
			Hits.Add(MakeTracker(*Dependency, HitBox(Index), NumCalls));
		}

		double Seconds = 0;
		const auto Run = [&]
		{
			const auto Start = std::chrono::steady_clock::now();
			Dependency->InvalidateBox(Change);
			Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		};
		if (bGameThread)
		{
			Run();
		}
		else
		{
			std::thread(Run).join();
		}
		State.SetIterationTime(Seconds);
	}
	if (NumCalls.load() != int64(NumHits) * State.iterations())
	{
		State.SkipWithError("wrong number of callbacks");
	}
	State.counters["Trackers"] = NumTrackers;
}
BENCHMARK(BM_InvalidateBoxAtScale)
	->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
	->UseManualTime()
	->Unit(benchmark::kMicrosecond);

// Finalize and release of a collector with one unbounded and one 3D read, from several threads.
static void BM_Finalize(benchmark::State& State)
{
	// Made once, by whichever thread comes first; static initialisation is thread-safe.
	static const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Benchmark"));
	const TSharedRef<FVoxelDependency> Local = Dependency;
	for (auto _ : State)
	{
		FVoxelDependencyCollector Collector(FName(TEXT("Benchmark")));
		Collector.AddDependency(*Local);
		Collector.AddDependency(*Local, FVoxelBox(FVector(0), FVector(1)));
		benchmark::DoNotOptimize(Collector.Finalize(nullptr, {}));
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Finalize)->Threads(1)->Threads(8)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
