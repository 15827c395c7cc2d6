#pragma once

#include "CoreTypes.h"

#include <limits>

// A waitable signal. An auto-reset event lets one waiter through per Trigger and resets itself;
// a manual-reset event stays signalled, releasing every waiter, until Reset.
class FEvent
{
public:
	virtual ~FEvent() = default;

	virtual void Trigger() = 0;
	virtual void Reset() = 0;

	// Waits at most WaitTime milliseconds (MAX_uint32: for ever); true when signalled.
	virtual bool Wait(uint32 WaitTime, const bool bIgnoreThreadIdleStats = false) = 0;

	bool Wait()
	{
		return Wait(std::numeric_limits<uint32>::max());
	}

	virtual bool IsManualReset() const = 0;
};

enum class EEventMode
{
	AutoReset,
	ManualReset,
};

// Owns an event from the pool and returns it there.
class FEventRef
{
public:
	explicit FEventRef(EEventMode Mode = EEventMode::AutoReset);
	~FEventRef();

	FEventRef(const FEventRef&) = delete;
	FEventRef& operator=(const FEventRef&) = delete;

	FEvent* operator->() const
	{
		return Event;
	}

	FEvent* Get() const
	{
		return Event;
	}

private:
	FEvent* Event;
};
