#include "Stamps/VoxelStampRef.h"
#include "VoxelBenchmarkMain.h"

// Copying an FVoxelStampRef, against copying the TSharedPtr it wraps: a plain reference copy shares
// the holder, and only looks up whether an engine object is being built from its template on this
// thread. Each iteration copies 1,000 references into a prepared array (so both sides do the same
// stores and reference-count updates).

namespace
{
	constexpr int32 NumRefs = 1000;

	void BM_VoxelStampRef_Copy(benchmark::State& State)
	{
		const FVoxelStampRef Source{FVoxelVolumeStamp()};
		TArray<FVoxelStampRef> Copies;
		Copies.SetNum(NumRefs);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumRefs; Index++)
			{
				Copies[Index] = Source;
			}
			benchmark::DoNotOptimize(Copies.GetData());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumRefs);
	}
	BENCHMARK(BM_VoxelStampRef_Copy);

	void BM_SharedPtr_Copy(benchmark::State& State)
	{
		const TSharedPtr<FVoxelStampRefInner> Source = FVoxelStampRefInner::Create();
		TArray<TSharedPtr<FVoxelStampRefInner>> Copies;
		Copies.SetNum(NumRefs);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumRefs; Index++)
			{
				Copies[Index] = Source;
			}
			benchmark::DoNotOptimize(Copies.GetData());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumRefs);
	}
	BENCHMARK(BM_SharedPtr_Copy);
}

int main(int Argc, char** Argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(Argc, Argv);
}
