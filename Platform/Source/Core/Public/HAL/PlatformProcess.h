#pragma once

#include "CoreTypes.h"
#include "HAL/PlatformMisc.h"
#include "Templates/Function.h"

class FEvent;

struct FPlatformProcess
{
	// Sleeps at least the given number of seconds; 0 gives up the rest of the time slice.
	static void Sleep(float Seconds);

	// Same as Sleep: there are no stats to account the sleep to.
	static void SleepNoStats(float Seconds);

	// Sleeps until the process ends.
	[[noreturn]] static void SleepInfinite();

	// Sleeps in steps of SleepIntervalSeconds until the condition holds.
	static void ConditionalSleep(TFunctionRef<bool()> Condition, float SleepIntervalSeconds = 0.0f);

	// Gives the rest of this thread's time slice to another thread.
	static void YieldThread();

	// The spin-wait hint (a pause instruction); for busy waits that expect to end soon.
	static FORCEINLINE void Yield()
	{
		FPlatformMisc::Yield();
	}

	// Busy-waits, pausing, for about the given number of Cycles64() ticks.
	static void YieldCycles(uint64 Cycles);

	static uint32 GetCurrentProcessId();

	static bool SupportsMultithreading()
	{
		return true;
	}

	// Events from the pool; each must go back through ReturnSynchEventToPool.
	// An auto-reset event releases one waiter per trigger; a manual-reset event stays signalled.
	static FEvent* GetSynchEventFromPool(bool bIsManualReset = false);
	static void ReturnSynchEventToPool(FEvent* Event);
};
