#pragma once

// The most the process's real heap (as the allocator counts it) held while a test ran: FHeapPeak
// samples it on a thread of its own, so that a grid that lives only inside a worker task is seen
// too.

#include "Memory/VoxelTestProcessHeap.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace SculptHeapTest
{
	// The most the heap held above its size at construction, sampled every millisecond.
	class FHeapPeak
	{
	public:
		FHeapPeak()
			: Start(int64_t(FVoxelTestProcessHeap::GetAllocatedBytes()))
			, Peak(Start)
			, Sampler([this]
			{
				while (!bStop.load())
				{
					Sample();
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
			})
		{
		}
		~FHeapPeak()
		{
			bStop.store(true);
			Sampler.join();
		}

		int64_t GetPeakGrowth()
		{
			Sample();
			return Peak.load() - Start;
		}
		int64_t GetGrowth() const
		{
			return int64_t(FVoxelTestProcessHeap::GetAllocatedBytes()) - Start;
		}

	private:
		const int64_t Start;
		std::atomic<int64_t> Peak;
		std::atomic<bool> bStop{false};
		std::thread Sampler;

		void Sample()
		{
			const int64_t Now = int64_t(FVoxelTestProcessHeap::GetAllocatedBytes());
			int64_t Seen = Peak.load();
			while (Now > Seen && !Peak.compare_exchange_weak(Seen, Now))
			{
			}
		}
	};
}
