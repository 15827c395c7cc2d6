/*
 * Counts timed-out waits across threads; relaxed order suffices, as the counter publishes no other
 * data.
 */
#include "Misc/TimedWaits.h"

#include <atomic>

namespace
{
	std::atomic<int32> GNumTimedOutWaits{0};
}

void FTimedWaits::CountTimeout()
{
	GNumTimedOutWaits.fetch_add(1, std::memory_order_relaxed);
}

int32 FTimedWaits::GetNumTimeouts()
{
	return GNumTimedOutWaits.load(std::memory_order_relaxed);
}
