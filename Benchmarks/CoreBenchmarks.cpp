#include <benchmark/benchmark.h>

static void BM_Nothing(benchmark::State& State)
{
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(State.iterations());
	}
}
BENCHMARK(BM_Nothing);

BENCHMARK_MAIN();
