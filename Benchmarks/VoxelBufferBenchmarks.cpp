#include "VoxelBenchmarkMain.h"
#include "VoxelTerminalBuffer.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

// Terminal buffer operations against a plain loop doing the same over a std::vector.
namespace
{
	constexpr int32 NumElements = 1000000;

	template <typename BufferType>
	struct TFixture
	{
		using T = std::remove_cvref_t<decltype(DeclVal<BufferType&>().Edit(0))>;

		BufferType Buffer;
		std::vector<T> Plain;
		TArray<int32> Indices;

		TFixture()
		{
			std::mt19937 Random(42);
			Buffer.Allocate(NumElements);
			Plain.resize(NumElements);
			Indices.SetNum(NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				Plain[Index] = T(Random());
				Buffer.Edit(Index) = Plain[Index];
				Indices[Index] = int32(Random() % NumElements);
			}
		}
	};

	template <typename BufferType>
	void BM_Gather(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Fixture.Buffer.Gather(Fixture.Indices));
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_GatherReference(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		for (auto _ : State)
		{
			std::vector<typename TFixture<BufferType>::T> Result(NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				const int32 Source = Fixture.Indices[Index];
				Result[Index] = Source == -1 ? 0 : Fixture.Plain[Source];
			}
			benchmark::DoNotOptimize(Result.data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_CopyFrom(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		BufferType Target;
		Target.Allocate(NumElements);
		for (auto _ : State)
		{
			Target.CopyFrom(Fixture.Buffer, 0, 0, NumElements);
			benchmark::DoNotOptimize(Target.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_CopyFromReference(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		std::vector<typename TFixture<BufferType>::T> Target(NumElements);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				Target[Index] = Fixture.Plain[Index];
			}
			benchmark::DoNotOptimize(Target.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	uint64 Finalize(uint64 Hash)
	{
		Hash ^= Hash >> 33;
		Hash *= 0xff51afd7ed558ccdull;
		Hash ^= Hash >> 33;
		Hash *= 0xc4ceb9fe1a85ec53ull;
		Hash ^= Hash >> 33;
		return Hash;
	}

	template <typename BufferType>
	void BM_AppendHash(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		TArray<uint64> Hashes;
		Hashes.SetNumZeroed(NumElements);
		for (auto _ : State)
		{
			Fixture.Buffer.AppendHash(Hashes);
			benchmark::DoNotOptimize(Hashes.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	template <typename BufferType>
	void BM_AppendHashReference(benchmark::State& State)
	{
		TFixture<BufferType> Fixture;
		std::vector<uint64> Hashes(NumElements);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				using FUnsigned = std::make_unsigned_t<typename TFixture<BufferType>::T>;
				const uint64 Key = Finalize(uint64(FUnsigned(Fixture.Plain[Index])) ^ 0xecaa0261);
				Hashes[Index] = Finalize(Key ^ Hashes[Index] ^ 0xecaa0261);
			}
			benchmark::DoNotOptimize(Hashes.data());
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
}

BENCHMARK(BM_Gather<FVoxelInt32Buffer>);
BENCHMARK(BM_GatherReference<FVoxelInt32Buffer>);
BENCHMARK(BM_Gather<FVoxelInt64Buffer>);
BENCHMARK(BM_GatherReference<FVoxelInt64Buffer>);
BENCHMARK(BM_CopyFrom<FVoxelInt32Buffer>);
BENCHMARK(BM_CopyFromReference<FVoxelInt32Buffer>);
BENCHMARK(BM_CopyFrom<FVoxelInt64Buffer>);
BENCHMARK(BM_CopyFromReference<FVoxelInt64Buffer>);
BENCHMARK(BM_AppendHash<FVoxelInt32Buffer>);
BENCHMARK(BM_AppendHashReference<FVoxelInt32Buffer>);
BENCHMARK(BM_AppendHash<FVoxelInt64Buffer>);
BENCHMARK(BM_AppendHashReference<FVoxelInt64Buffer>);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
