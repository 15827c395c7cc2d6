#include "ComputeShaderDispatch.h"

#include <random>

std::atomic<uint32> GRDGShuffleComputeSeed{0};

void FComputeShaderUtils::Private::ShuffleIndices(int32* Indices, const int32 Num)
{
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Indices[Index] = Index;
	}
	const uint32 Seed = GRDGShuffleComputeSeed.load(std::memory_order_relaxed);
	if (Seed == 0 || Num < 2)
	{
		return;
	}
	// A new order for every call, reproducible from the seed within one run of a program.
	static std::atomic<uint32> Calls{0};
	std::minstd_rand Random(Seed * 2654435761u + Calls.fetch_add(1, std::memory_order_relaxed));
	for (int32 Index = Num - 1; Index > 0; --Index)
	{
		const int32 Other = int32(Random() % uint32(Index + 1));
		const int32 Swap = Indices[Index];
		Indices[Index] = Indices[Other];
		Indices[Other] = Swap;
	}
}
