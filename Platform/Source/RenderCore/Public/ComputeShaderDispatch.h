#pragma once

#include "CoreTypes.h"
#include "Async/ParallelFor.h"
#include "Containers/Array.h"
#include "Math/IntVector.h"

#include <atomic>

// The order in which a compute pass runs its thread groups, and a group body its threads.
// In order by default (groups x fastest, then y, then z; threads 0 up). A nonzero
// GRDGShuffleComputeSeed runs both in a shuffled order drawn from the seed, a legal GPU schedule
// too, so tests can show that a shader does not depend on the order of its groups or threads:
//
// 	GRDGShuffleComputeSeed = 7;
// 	FComputeShaderUtils::ForEachGroupThread(128, [&](int32 ThreadIndex) { ... });
//
// Bodies that need the threads of a group in order (a group-shared scan with barriers) loop over
// them themselves instead. A shader type whose groups only meet through atomics may declare
// `static constexpr bool bGroupsRunInParallel = true;`: its groups then run on the task
// scheduler's workers at the same time (unless shuffled), as a GPU runs them.
extern std::atomic<uint32> GRDGShuffleComputeSeed;

namespace FComputeShaderUtils
{
	namespace Private
	{
		// The order in which to visit 0 to Num - 1 (in place; left as 0 to Num - 1 without a seed).
		void ShuffleIndices(int32* Indices, int32 Num);
	}

	template<typename ShaderType>
	constexpr bool GroupsRunInParallel()
	{
		if constexpr (requires { ShaderType::bGroupsRunInParallel; })
		{
			return ShaderType::bGroupsRunInParallel;
		}
		return false;
	}

	// Calls Body(GroupId) for every group of GroupCount, on several threads at once when bParallel.
	template<typename BodyType>
	void ForEachGroup(const FIntVector& GroupCount, BodyType&& Body, const bool bParallel = false)
	{
		const int64 Num = int64(GroupCount.X) * GroupCount.Y * GroupCount.Z;
		if (GroupCount.X < 1 || GroupCount.Y < 1 || GroupCount.Z < 1)
		{
			return;
		}
		const bool bShuffle = GRDGShuffleComputeSeed.load(std::memory_order_relaxed) != 0 && Num <= (int64(1) << 24);
		if (bParallel && !bShuffle && Num > 1 && Num <= MAX_int32)
		{
			// A batch may be a single group: a fluid pass of the headless run is a dozen groups on the
			// render thread's path, and a least batch of two to four groups (so fewer threads) cut the
			// run's CPU time at 14 workers by 10-27% only by making it take 40-55% longer.
			ParallelFor(int32(Num), [&](const int32 Flat)
			{
				Body(FIntVector(Flat % GroupCount.X, (Flat / GroupCount.X) % GroupCount.Y, Flat / (GroupCount.X * GroupCount.Y)));
			});
			return;
		}
		if (!bShuffle)
		{
			for (int32 Z = 0; Z < GroupCount.Z; ++Z)
			{
				for (int32 Y = 0; Y < GroupCount.Y; ++Y)
				{
					for (int32 X = 0; X < GroupCount.X; ++X)
					{
						Body(FIntVector(X, Y, Z));
					}
				}
			}
			return;
		}
		TArray<int32> Order;
		Order.SetNumUninitialized(Num);
		Private::ShuffleIndices(Order.GetData(), int32(Num));
		for (int64 Index = 0; Index < Num; ++Index)
		{
			const int32 Flat = Order[Index];
			Body(FIntVector(Flat % GroupCount.X, (Flat / GroupCount.X) % GroupCount.Y, Flat / (GroupCount.X * GroupCount.Y)));
		}
	}

	// Calls Body(ThreadIndex) for the GroupSize threads of one group (at most 1024).
	template<typename BodyType>
	void ForEachGroupThread(const int32 GroupSize, BodyType&& Body)
	{
		// Body is called from one place only, so that the compiler inlines it into the loop
		// however large it is.
		const bool bShuffle = GRDGShuffleComputeSeed.load(std::memory_order_relaxed) != 0 && GroupSize <= 1024;
		int32 Order[1024];
		if (bShuffle)
		{
			Private::ShuffleIndices(Order, GroupSize);
		}
		for (int32 Index = 0; Index < GroupSize; ++Index)
		{
			Body(bShuffle ? Order[Index] : Index);
		}
	}
}
