/*
 * Sleeps, yields or spins the calling thread, and reports the process id. Sleep and
 * ConditionalSleep go through SleepNoStats, where an interval of zero or less yields instead of
 * sleeping.
 */
#include "HAL/PlatformProcess.h"

#include "HAL/Event.h"
#include "HAL/PlatformTime.h"

#include <chrono>
#include <thread>
#include <unistd.h>

void FPlatformProcess::Sleep(float Seconds)
{
	SleepNoStats(Seconds);
}

void FPlatformProcess::SleepNoStats(float Seconds)
{
	if (Seconds <= 0.0f)
	{
		std::this_thread::yield();
		return;
	}
	std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
}

void FPlatformProcess::SleepInfinite()
{
	while (true)
	{
		std::this_thread::sleep_for(std::chrono::hours(1));
	}
}

void FPlatformProcess::ConditionalSleep(TFunctionRef<bool()> Condition, float SleepIntervalSeconds)
{
	// The condition is tested first, so one that already holds costs no sleep.
	while (!Condition())
	{
		SleepNoStats(SleepIntervalSeconds);
	}
}

void FPlatformProcess::YieldThread()
{
	std::this_thread::yield();
}

void FPlatformProcess::YieldCycles(uint64 Cycles)
{
	// Cycles64 counts nanoseconds, so 1000 spins for about a microsecond.
	const uint64 End = FPlatformTime::Cycles64() + Cycles;
	while (FPlatformTime::Cycles64() < End)
	{
		FPlatformMisc::Yield();
	}
}

uint32 FPlatformProcess::GetCurrentProcessId()
{
	return uint32(getpid());
}
