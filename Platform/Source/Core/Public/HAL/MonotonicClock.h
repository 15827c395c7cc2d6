#pragma once

#include "CoreTypes.h"

// The monotonic clock that time-budgeted game-thread work reads: the seconds and nanoseconds of
// the system's monotonic clock, as seconds + nanoseconds / 1e9.
//
// 	const double Deadline = FMonotonicClock::Seconds() + BudgetMs / 1000.0;
// 	while (HasWork() && FMonotonicClock::Seconds() <= Deadline) { DoSomeWork(); }
//
// A test installs a manual clock, which Seconds() reads instead until the scope ends; it moves only
// when the test advances it, or by a fixed step on every read, so a budget runs out at a chosen
// read whatever the machine's load:
//
// 	FMonotonicClock::FScopedManualTime Time(100.0);
// 	Time.Advance(0.5);
//
// Any thread may read the clock; a manual clock is set and advanced by one thread while no other
// thread reads it. Manual clocks do not nest.
struct FMonotonicClock
{
	static double Seconds();

	class FScopedManualTime
	{
	public:
		explicit FScopedManualTime(double InSeconds = 1000.0);
		~FScopedManualTime();
		FScopedManualTime(const FScopedManualTime&) = delete;
		FScopedManualTime& operator=(const FScopedManualTime&) = delete;

		void Advance(double DeltaSeconds) { Now += DeltaSeconds; }
		// Every read returns the current time, then moves it on by Step.
		void SetStepPerRead(double Step) { StepPerRead = Step; }
		double Get() const { return Now; }

	private:
		friend struct FMonotonicClock;
		double Now;
		double StepPerRead = 0.0;
	};
};
