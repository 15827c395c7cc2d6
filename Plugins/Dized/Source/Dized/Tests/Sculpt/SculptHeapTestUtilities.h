#pragma once

// The process's real heap, for tests that bound what an input makes the process allocate: the C
// allocator's figures (mallinfo2), or under a sanitizer its own allocator's, which mallinfo2 does
// not see. FHeapPeak samples it on a thread of its own, so that a grid that lives only inside a
// worker task is seen too.

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SCULPT_HEAP_TEST_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SCULPT_HEAP_TEST_SANITIZER 1
#endif
#ifdef SCULPT_HEAP_TEST_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace SculptHeapTest
{
	// Bytes allocated and not freed.
	inline int64_t GetHeapBytes()
	{
#ifdef SCULPT_HEAP_TEST_SANITIZER
		return int64_t(__sanitizer_get_current_allocated_bytes());
#else
		const struct mallinfo2 Info = mallinfo2();
		return int64_t(Info.uordblks) + int64_t(Info.hblkhd);
#endif
	}

	// The most the heap held above its size at construction, sampled every millisecond.
	class FHeapPeak
	{
	public:
		FHeapPeak()
			: Start(GetHeapBytes())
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
			return GetHeapBytes() - Start;
		}

	private:
		const int64_t Start;
		std::atomic<int64_t> Peak;
		std::atomic<bool> bStop{false};
		std::thread Sampler;

		void Sample()
		{
			const int64_t Now = GetHeapBytes();
			int64_t Seen = Peak.load();
			while (Now > Seen && !Peak.compare_exchange_weak(Seen, Now))
			{
			}
		}
	};
}
