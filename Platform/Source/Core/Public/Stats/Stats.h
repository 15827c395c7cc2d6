#pragma once

#include "CoreTypes.h"

#include <atomic>

// Stats are not collected: the identifiers and scopes compile to nothing, so code can keep its
// instrumentation as written.
struct TStatId
{
	constexpr bool IsValidStat() const
	{
		return false;
	}
};

// Non-zero while profiling scopes emit named events; set from the console, read from any thread.
extern std::atomic<int32> GCycleStatsShouldEmitNamedEvents;

#define DECLARE_STATS_GROUP(GroupDesc, GroupId, GroupCategory)
#define DECLARE_CYCLE_STAT(CounterName, StatId, GroupId)
#define DECLARE_CYCLE_STAT_EXTERN(CounterName, StatId, GroupId, API)
#define DEFINE_STAT(Stat)
#define GET_STATID(Stat) (TStatId())
#define SCOPE_CYCLE_COUNTER(Stat)
#define QUICK_SCOPE_CYCLE_COUNTER(Stat)
#define RETURN_QUICK_DECLARE_CYCLE_STAT(StatId, GroupId) return TStatId()
#define TRACE_CPUPROFILER_EVENT_SCOPE(Name)
#define TRACE_CPUPROFILER_EVENT_SCOPE_STR(Name)
