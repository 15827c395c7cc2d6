/*
 * Implements events with a mutex, a condition variable and a flag. Trigger sets the flag and wakes
 * waiters; a manual-reset event then stays signalled until Reset, while an auto-reset event is
 * cleared by the wait that succeeds.
 */
#include "HAL/Event.h"

#include "HAL/PlatformProcess.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
	class FEventImpl final : public FEvent
	{
	public:
		explicit FEventImpl(bool bInManualReset)
			: bManualReset(bInManualReset)
		{
		}

		void Trigger() override
		{
			{
				std::scoped_lock Lock(Mutex);
				// Set under the lock, so a waiter cannot test the flag, miss this change and then
				// sleep.
				bSignalled = true;
			}
			if (bManualReset)
			{
				Condition.notify_all();
			}
			else
			{
				Condition.notify_one();
			}
		}

		void Reset() override
		{
			std::scoped_lock Lock(Mutex);
			bSignalled = false;
		}

		bool Wait(uint32 WaitTime, const bool bIgnoreThreadIdleStats) override
		{
			std::unique_lock Lock(Mutex);
			// Rechecked on waking, which covers spurious wakeups and a signal raised before the
			// wait began.
			const auto IsSignalled = [this] { return bSignalled; };
			bool bResult;
			// The largest uint32 means no time limit; 0 just polls.
			if (WaitTime == std::numeric_limits<uint32>::max())
			{
				Condition.wait(Lock, IsSignalled);
				bResult = true;
			}
			else
			{
				bResult = Condition.wait_for(Lock, std::chrono::milliseconds(WaitTime), IsSignalled);
			}
			if (bResult && !bManualReset)
			{
				// Cleared under the same lock, so one signal releases one waiter. Two triggers
				// before a wait count as one.
				bSignalled = false;
			}
			return bResult;
		}

		bool IsManualReset() const override
		{
			return bManualReset;
		}

	private:
		std::mutex Mutex;
		std::condition_variable Condition;
		const bool bManualReset;
		bool bSignalled = false;
	};
}

FEvent* FPlatformProcess::GetSynchEventFromPool(bool bIsManualReset)
{
	// Events are cheap here, so the pool hands out fresh ones.
	return new FEventImpl(bIsManualReset);
}

void FPlatformProcess::ReturnSynchEventToPool(FEvent* Event)
{
	delete Event;
}

FEventRef::FEventRef(EEventMode Mode)
	: Event(FPlatformProcess::GetSynchEventFromPool(Mode == EEventMode::ManualReset))
{
}

FEventRef::~FEventRef()
{
	FPlatformProcess::ReturnSynchEventToPool(Event);
}
