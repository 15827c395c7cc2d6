#include "VoxelBenchmarkMain.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesOwner.h"

#include <benchmark/benchmark.h>

// FixupParameterOverrides over 1,000 overrides of a graph with 1,000 parameters, against copying
// the same override map: the fix-up walks the map twice and builds a view of the parameters,
// so a few copies' worth of work is its floor. The overrides are already reconciled, as after
// a load, so every run does the same work.
namespace
{
	constexpr int32 NumOverrides = 1000;

	struct FOwner : public IVoxelParameterOverridesOwner, public TSharedFromThis<FOwner>
	{
		UVoxelGraph* Graph = nullptr;
		FVoxelParameterOverrides Overrides;

		TSharedPtr<IVoxelParameterOverridesOwner> GetOwnerSharedPtr() const override
		{
			return ConstCastSharedRef<FOwner>(AsShared());
		}
		UVoxelGraph* GetGraph() const override { return Graph; }
		FVoxelParameterOverrides& GetParameterOverrides() override { return Overrides; }
	};

	TSharedRef<FOwner> MakeOwner()
	{
		UVoxelGraph* Graph = NewObject<UVoxelGraph>();
		Graph->AddToRoot();
		const TSharedRef<FOwner> Owner = MakeShared<FOwner>();
		Owner->Graph = Graph;
		for (int32 Index = 0; Index < NumOverrides; ++Index)
		{
			const FGuid Guid = FGuid::NewGuid();
			const FName Name(*FString::Printf(TEXT("Parameter%d"), Index));
			Graph->GetGuidToParameter().Add(Guid, FVoxelParameter{Name, FVoxelPinType::Make<float>()});
			FVoxelParameterValueOverride Override;
			Override.bEnable = true;
			Override.Value = FVoxelPinValue::Make(float(Index + 1));
			Override.CachedName = Name;
			Owner->Overrides.GuidToValueOverride.Add(Guid, Override);
		}
		Owner->FixupParameterOverrides();
		check(Owner->Overrides.GuidToValueOverride.Num() == NumOverrides);
		return Owner;
	}

	void BM_FixupParameterOverrides(benchmark::State& State)
	{
		const TSharedRef<FOwner> Owner = MakeOwner();
		for (auto _ : State)
		{
			Owner->FixupParameterOverrides();
			benchmark::DoNotOptimize(Owner->Overrides.GuidToValueOverride.Num());
		}
		State.SetItemsProcessed(State.iterations() * NumOverrides);
	}
	BENCHMARK(BM_FixupParameterOverrides);

	// The reference: a copy of the override map.
	void BM_CopyOverrideMap(benchmark::State& State)
	{
		const TSharedRef<FOwner> Owner = MakeOwner();
		for (auto _ : State)
		{
			TMap<FGuid, FVoxelParameterValueOverride> Copy = Owner->Overrides.GuidToValueOverride;
			benchmark::DoNotOptimize(Copy.Num());
		}
		State.SetItemsProcessed(State.iterations() * NumOverrides);
	}
	BENCHMARK(BM_CopyOverrideMap);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
