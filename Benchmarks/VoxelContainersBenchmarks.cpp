/*
 * Compares TVoxelHashMap with std::unordered_map on insertion, lookup and removal, then times
 * iteration of a sparse array. MakeKeys picks the generator by key type and TStdMap picks the
 * hash, so one template body serves both kinds of key. The functions come in pairs that take
 * identical steps on identical keys; a change to one has to be made in its partner too, or their
 * figures can no longer be compared.
 */
#include "Containers/VoxelChunkedSparseArray.h"
#include "Containers/VoxelHashMap.h"
#include "Utilities/VoxelHashUtilities.h"

#include <benchmark/benchmark.h>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
	// Keys in random order, so neither container sees a sequential pattern. Pointer keys
	// are 16-byte aligned like heap blocks.
	std::vector<int32> MakeIntKeys(const int32 Num)
	{
		std::vector<int32> Keys(Num);
		// The fixed seed gives both containers the same keys in the same order.
		std::mt19937 Random(42);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Keys span the whole int32 range, negatives included, and can repeat: a million draws
			// from 2^32 values give about 116 equal pairs on average, so a map may hold slightly
			// fewer entries than there are keys.
			Keys[Index] = int32(Random());
		}
		return Keys;
	}

	std::vector<const void*> MakePointerKeys(const int32 Num)
	{
		std::vector<const void*> Keys(Num);
		std::mt19937_64 Random(42);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Keeps 40 random bits and multiplies by 16, so the low four bits stay zero: a draw of
			// 1 gives 0x7f0000000010. The pointers serve as keys only and are never dereferenced.
			Keys[Index] = reinterpret_cast<const void*>(UPTRINT(0x7f0000000000ull + (Random() & 0xffffffffffull) * 16));
		}
		return Keys;
	}

	// Declared without a body, so a new key type needs its own specialization.
	template <typename KeyType>
	std::vector<KeyType> MakeKeys(int32 Num);
	template <>
	std::vector<int32> MakeKeys<int32>(const int32 Num)
	{
		return MakeIntKeys(Num);
	}
	template <>
	std::vector<const void*> MakeKeys<const void*>(const int32 Num)
	{
		return MakePointerKeys(Num);
	}

	// std::unordered_map with the same hash the kit uses for pointers, so the comparison
	// measures the table and not the hash.
	struct FStdPointerHash
	{
		SIZE_T operator()(const void* Key) const
		{
			return FVoxelUtilities::HashPointer(Key);
		}
	};
	template <typename KeyType>
	using TStdMap = std::conditional_t<std::is_pointer_v<KeyType>, std::unordered_map<KeyType, int32, FStdPointerHash>, std::unordered_map<KeyType, int32>>;
}

template <typename KeyType>
static void BM_VoxelHashMap_Insert(benchmark::State& State)
{
	const std::vector<KeyType> Keys = MakeKeys<KeyType>(int32(State.range(0)));
	for (auto _ : State)
	{
		// The map is built and destroyed inside the loop, so growth from empty and destruction are
		// part of the timing.
		TVoxelHashMap<KeyType, int32> Map;
		for (int32 Index = 0; Index < int32(Keys.size()); Index++)
		{
			Map.FindOrAdd(Keys[Index]) = Index;
		}
		benchmark::DoNotOptimize(Map.Num());
	}
	State.SetItemsProcessed(State.iterations() * int64(Keys.size()));
}

template <typename KeyType>
static void BM_StdUnorderedMap_Insert(benchmark::State& State)
{
	const std::vector<KeyType> Keys = MakeKeys<KeyType>(int32(State.range(0)));
	for (auto _ : State)
	{
		TStdMap<KeyType> Map;
		for (int32 Index = 0; Index < int32(Keys.size()); Index++)
		{
			Map[Keys[Index]] = Index;
		}
		benchmark::DoNotOptimize(Map.size());
	}
	State.SetItemsProcessed(State.iterations() * int64(Keys.size()));
}

template <typename KeyType>
static void BM_VoxelHashMap_Find(benchmark::State& State)
{
	const std::vector<KeyType> Keys = MakeKeys<KeyType>(int32(State.range(0)));
	TVoxelHashMap<KeyType, int32> Map;
	for (int32 Index = 0; Index < int32(Keys.size()); Index++)
	{
		Map.FindOrAdd(Keys[Index]) = Index;
	}
	for (auto _ : State)
	{
		int64 Sum = 0;
		for (const KeyType& Key : Keys)
		{
			// Every key was inserted above, so the lookup cannot miss and the result can be
			// dereferenced; only successful lookups are measured.
			Sum += *Map.Find(Key);
		}
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * int64(Keys.size()));
}

template <typename KeyType>
static void BM_StdUnorderedMap_Find(benchmark::State& State)
{
	const std::vector<KeyType> Keys = MakeKeys<KeyType>(int32(State.range(0)));
	TStdMap<KeyType> Map;
	for (int32 Index = 0; Index < int32(Keys.size()); Index++)
	{
		Map[Keys[Index]] = Index;
	}
	for (auto _ : State)
	{
		int64 Sum = 0;
		for (const KeyType& Key : Keys)
		{
			// No check against end() is needed, as each key is present.
			Sum += Map.find(Key)->second;
		}
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * int64(Keys.size()));
}

template <typename KeyType>
static void BM_VoxelHashMap_Remove(benchmark::State& State)
{
	const std::vector<KeyType> Keys = MakeKeys<KeyType>(int32(State.range(0)));
	for (auto _ : State)
	{
		// Removal empties the map, so each iteration refills it with the clock stopped.
		State.PauseTiming();
		TVoxelHashMap<KeyType, int32> Map;
		for (int32 Index = 0; Index < int32(Keys.size()); Index++)
		{
			Map.FindOrAdd(Keys[Index]) = Index;
		}
		State.ResumeTiming();
		for (const KeyType& Key : Keys)
		{
			// Keys leave in the order they were inserted. A repeated key is already gone at its
			// second turn.
			Map.Remove(Key);
		}
		benchmark::DoNotOptimize(Map.Num());
	}
	State.SetItemsProcessed(State.iterations() * int64(Keys.size()));
}

template <typename KeyType>
static void BM_StdUnorderedMap_Remove(benchmark::State& State)
{
	const std::vector<KeyType> Keys = MakeKeys<KeyType>(int32(State.range(0)));
	for (auto _ : State)
	{
		State.PauseTiming();
		TStdMap<KeyType> Map;
		for (int32 Index = 0; Index < int32(Keys.size()); Index++)
		{
			Map[Keys[Index]] = Index;
		}
		State.ResumeTiming();
		for (const KeyType& Key : Keys)
		{
			Map.erase(Key);
		}
		benchmark::DoNotOptimize(Map.size());
	}
	State.SetItemsProcessed(State.iterations() * int64(Keys.size()));
}

// Each use registers four runs: two key types, each with 1,000 and 1,000,000 keys.
#define VOXEL_MAP_BENCHMARKS(Name) \
	BENCHMARK_TEMPLATE(Name, int32)->Arg(1000)->Arg(1000000); \
	BENCHMARK_TEMPLATE(Name, const void*)->Arg(1000)->Arg(1000000);

VOXEL_MAP_BENCHMARKS(BM_VoxelHashMap_Insert)
VOXEL_MAP_BENCHMARKS(BM_StdUnorderedMap_Insert)
VOXEL_MAP_BENCHMARKS(BM_VoxelHashMap_Find)
VOXEL_MAP_BENCHMARKS(BM_StdUnorderedMap_Find)
VOXEL_MAP_BENCHMARKS(BM_VoxelHashMap_Remove)
VOXEL_MAP_BENCHMARKS(BM_StdUnorderedMap_Remove)

// Iteration of a sparse array at 10% occupancy: empty words are skipped 64 slots at a time.
static void BM_VoxelChunkedSparseArray_Iterate(benchmark::State& State)
{
	TVoxelChunkedSparseArray<int64> Array;
	std::mt19937 Random(1);
	const int32 Num = 1000000;
	for (int32 Index = 0; Index < Num; Index++)
	{
		Array.Add(Index);
	}
	// Uses the loop index as the slot number, which relies on the adds above having filled slots
	// 0, 1, 2 and so on in order. About 100,000 values remain.
	for (int32 Index = 0; Index < Num; Index++)
	{
		if (Random() % 10 != 0)
		{
			Array.RemoveAt(Index);
		}
	}
	for (auto _ : State)
	{
		int64 Sum = 0;
		Array.ForEach([&](const int64 Value)
		{
			Sum += Value;
		});
		benchmark::DoNotOptimize(Sum);
	}
	// Counts the surviving values, not the slots passed over.
	State.SetItemsProcessed(State.iterations() * Array.Num());
}
BENCHMARK(BM_VoxelChunkedSparseArray_Iterate);

BENCHMARK_MAIN();
