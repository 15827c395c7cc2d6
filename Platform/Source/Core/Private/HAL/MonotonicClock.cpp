/*
 * Reads seconds from CLOCK_MONOTONIC, except while a scoped manual time is installed, when the
 * value comes from that object instead.
 */
#include "HAL/MonotonicClock.h"

#include "Misc/AssertionMacros.h"

#include <atomic>
#include <time.h>

namespace
{
	std::atomic<FMonotonicClock::FScopedManualTime*> GManualTime{nullptr};
}

double FMonotonicClock::Seconds()
{
	if (FScopedManualTime* Manual = GManualTime.load(std::memory_order_acquire))
	{
		const double Result = Manual->Now;
		// The step is added after the value is taken, so a start of 10 with a step of 0.5 reads
		// 10, 10.5, 11.
		Manual->Now += Manual->StepPerRead;
		return Result;
	}
	timespec Time;
	clock_gettime(CLOCK_MONOTONIC, &Time);
	return double(Time.tv_sec) + double(Time.tv_nsec) / 1e9;
}

FMonotonicClock::FScopedManualTime::FScopedManualTime(const double InSeconds)
	: Now(InSeconds)
{
	FScopedManualTime* Expected = nullptr;
	// The exchange succeeds only from null, so a second manual time cannot be installed while one
	// is active.
	const bool bInstalled = GManualTime.compare_exchange_strong(Expected, this, std::memory_order_acq_rel);
	check(bInstalled);
}

FMonotonicClock::FScopedManualTime::~FScopedManualTime()
{
	GManualTime.store(nullptr, std::memory_order_release);
}
