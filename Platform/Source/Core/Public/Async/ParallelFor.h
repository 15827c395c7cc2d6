#pragma once

// Data-parallel loops over an index range on the scheduler's workers; the call returns when
// every index has been processed.
//
//     ParallelFor(Values.Num(), [&](int32 Index) { Values[Index] = Compute(Index); });
//     ParallelFor(TEXT("Meshing"), NumChunks, 1, [&](int32 Chunk) { Mesh(Chunk); }, EParallelForFlags::Unbalanced);
//
// Guarantees: Body runs exactly once per index, on the calling thread and on workers at the same
// time, in no particular order (bodies protect shared results themselves); ForceSingleThread keeps
// index order on the caller. The caller always works too and never waits for a free worker, so
// loops nested in tasks or in other loops cannot deadlock. The caller starts with the whole range
// and works through it from the front; a helper that joins takes the back half of the largest
// range another thread still holds, and so does every thread that runs out, so uneven items and
// threads held back by the machine even out, and a helper that joins late costs nothing. Only as
// many helpers are woken as the work can keep busy. A loop too small to be worth a dispatch runs
// on the caller alone (see ParallelForInlineSeconds); nothing is allocated then, and a small loop
// of a body whose cost an earlier loop measured runs as a plain loop would, without even reading
// the clock (see ParallelForUntimedSeconds), while one that it predicts to take several times the
// inline budget wakes its helpers at once, unsampled. A negative count is an error: it is logged
// and nothing runs.
//
// A lambda or other callable is taken by its own type, so that a loop run on the caller calls it
// directly (inlined, as a plain loop would) and helpers call it once per batch rather than once per
// index; a TFunctionRef goes through the same code, one indirect call per index.

#include "CoreTypes.h"
#include "Misc/EnumClassFlags.h"
#include "Templates/Function.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <type_traits>
#include <x86intrin.h>

enum class EParallelForFlags
{
	None = 0,
	// Runs the loop on the calling thread, in index order.
	ForceSingleThread = 1,
	// Items differ in cost: they are handed out one batch of the minimum size at a time.
	Unbalanced = 2,
	// Accepted for compatibility; the render thread pumps itself.
	PumpRenderingThread = 4,
	// The helper tasks run on the background workers.
	BackgroundPriority = 8,
};
ENUM_CLASS_FLAGS(EParallelForFlags)

// The work, in seconds of the caller's time, below which a loop runs on the caller alone. The
// caller times its first items (one, or about a microsecond's worth where an earlier loop of the
// body measured its cost, then sixteen times as many each round) and dispatches to helpers only
// once the rest, at that speed, would take longer than this. A dispatched caller goes on with its
// own range and helpers take halves of what is left as they join, so a dispatch that no helper
// joins in time costs the caller only launching and cancelling its helpers, about 0.3
// microseconds each; a loop just over this threshold gets one (one per MinHelperSeconds of the
// rest, in ParallelFor.cpp), so that it can lose about 4% to the caller alone, and gains from any
// helper that starts within the loop. Found by measurement (Benchmarks/SchedulerBenchmarks,
// trivial and square-root bodies of 1,024 to 100,000 items, 14 workers on a 15-core machine that
// other builds and tests loaded to load averages of 10 to over 100, binaries run in turn,
// thresholds of 5, 8, 12 and 20 microseconds): at 20, 65,536 trivial items (about 20
// microseconds on the caller) and 10,000 square roots (about 15) ran inline, at the serial loop's
// time; at 8, both were dispatched, and took 0.6 to 0.8 (65,536 items) and 0.6 to 0.95 (10,000
// square roots) of the serial loop's time, min to median, 0.5 to 0.9 of oneTBB's, with 12
// measuring alike and 5 no faster than 8. Earlier measurements put waking helpers and waiting for
// the last of them at 5 to 15 microseconds on a busy machine, which kept this at 20: with ranges
// split between the threads, batches of about a microsecond, and a helper that starts late costing
// the caller nothing, the caller's launches, cancels and final wait came to 1 to 4 microseconds
// on such a loop, most of it the wait for a helper that the loaded machine held back.
//
// A rule that also learned per body from its dispatches (raising the threshold when a dispatch did
// not beat the caller alone) was measured and dropped: a body dispatched only now and then finds
// the workers asleep, its dispatches lose for that reason alone, and it stays on the caller (2.2
// to 2.6 times oneTBB's time at 100,000 square roots, against 1.3 to 1.4 with this fixed one).
inline constexpr double ParallelForInlineSeconds = 8e-6;

// A loop whose body is a lambda or other callable of its own type remembers what its items cost: a
// later loop of that body predicted to take less than this runs at once on the caller, without
// reading the clock. Timing a loop reads the time-stamp counter at least twice, about 30 ns on the
// machines measured, which is several times a small trivial loop (16 items of an add take 7 ns):
// such loops are only as cheap as a plain loop when they are not timed. At this length the two
// reads cost under 1% of the loop, and a body would have to grow twice as costly at the same
// call site before a loop run untimed took longer than ParallelForInlineSeconds; every 64th
// untimed loop on a thread is timed again, so such a change is noticed (on the second such timing:
// a timing that predicts the body faster is taken at once, one that predicts it slower only when
// the next timing agrees, and then the faster of the two, since a timed loop that the machine held
// back once would otherwise make the next loops of that body dispatch at once, or stay timed, for
// no reason). A loop through a function reference keeps the forecast by call site instead.
// Unbalanced loops are always timed: their items, and so their loops, differ in cost. A callable
// type (or a call site) that forwards bodies of very different costs, such as a wrapper of a
// function it was given, shares one forecast: its costly small loops may stay on the caller until
// the next timed one; give such loops Unbalanced.
inline constexpr double ParallelForUntimedSeconds = 4e-6;

namespace UE::Core::Private::ParallelFor
{
	enum class EStart
	{
		Nothing,
		// On the caller, in index order, without timing.
		Serial,
		// On the caller, timed, until the rest is worth helpers.
		Sampled,
	};

	// What a loop starts with; logs a negative count. MinBatchSize is at least 1.
	EStart Start(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, EParallelForFlags Flags);

	// A sample shorter than this is mostly the cost of reading the counter.
	inline constexpr double MinSampleSeconds = 0.5e-6;

	// Seconds per tick of the processor's time-stamp counter, measured against the monotonic clock
	// once per process. The sample reads the counter (about 10 ns) rather than the clock (about 25):
	// with the loop's first item and the check after it, that is most of what a small loop costs.
	double GetSecondsPerTick();

	// Runs [First, Num) over the caller and helpers; RangeBody runs one batch [Start, End).
	// ItemsPerSecond is the caller's measured or forecast speed, which sizes the batches and the
	// number of helpers; 0 when unknown (every worker is asked to help).
	void RunDispatched(const TCHAR* DebugName, int32 First, int32 Num, int32 MinBatchSize,
		TFunctionRef<void(int32 Start, int32 End)> RangeBody, EParallelForFlags Flags, double ItemsPerSecond);

	// Type-erased callables stand for many bodies of different costs: nothing is remembered of them.
	template <typename T> inline constexpr bool bRemembersCost = !std::is_pointer_v<T>;
	template <typename F> inline constexpr bool bRemembersCost<TFunctionRef<F>> = false;
	template <typename F> inline constexpr bool bRemembersCost<TFunction<F>> = false;
	template <typename F> inline constexpr bool bRemembersCost<TUniqueFunction<F>> = false;
	template <typename F> inline constexpr bool bRemembersCost<std::function<F>> = false;

	// Per body type: the most items that its timed loops predict to take less than
	// ParallelForUntimedSeconds (see UpdateForecast); 0 until a loop of it was timed. Threads read
	// and write it without ordering: it is only a forecast, and a lost update costs at most one
	// more timed loop.
	template <typename BodyType>
	inline std::atomic<int32> MaxUntimedItems{0};

	// Per body type: 1 + the lower forecast of a timed loop not yet confirmed by the next; 0: none.
	template <typename BodyType>
	inline std::atomic<int32> PendingUntimedItems{0};

	// Per body type: what one item cost in nanoseconds when even one took longer than
	// ParallelForUntimedSeconds (its forecast is then 0 items), so that its next loops wake their
	// helpers at once rather than run a costly first item alone; 0 otherwise.
	template <typename BodyType>
	inline std::atomic<int32> CostlyItemNanoseconds{0};

	// The forecast after a timed loop measured Measured: a higher one is taken at once, a lower one
	// only when the timed loop before it was lower too (Pending, 1 + that forecast, 0 for none), and
	// then the higher of the two. Updates Pending.
	int32 UpdateForecast(int32 Current, int32 Measured, int32& Pending);

	// A loop predicted to take more than this many forecasts (each ParallelForUntimedSeconds) is
	// dispatched without sampling: four times the inline budget.
	inline constexpr int32 DispatchAtOnceForecasts = int32(4.0 * ParallelForInlineSeconds / ParallelForUntimedSeconds);

	// Untimed loops run on this thread, so that every 64th one is timed again.
	inline thread_local uint32 NumUntimedLoops = 0;

	// The forecast from a timed run: Num items took Ticks.
	int32 GetMaxUntimedItems(int32 Num, uint64 Ticks);

	// What the caller remembers of a timed run whose forecast is 0 items (every item took longer
	// than ParallelForUntimedSeconds): nanoseconds per item, at least 1; 0 when the forecast is not 0.
	int32 GetCostlyItemNanoseconds(int32 Num, uint64 Ticks, int32 MaxUntimedItems);

	// Where a loop keeps its body's forecast: per type for callables of their own type; nowhere
	// for type-erased ones, which stand for many bodies (a loop through a function reference keeps
	// it by call site instead, in ParallelFor.cpp).
	template <typename BodyType>
	struct TTypeForecast
	{
		int32 Load() const
		{
			return MaxUntimedItems<BodyType>.load(std::memory_order_relaxed);
		}
		void Store(int32 Measured) const
		{
			int32 Pending = PendingUntimedItems<BodyType>.load(std::memory_order_relaxed);
			const int32 Forecast = UpdateForecast(MaxUntimedItems<BodyType>.load(std::memory_order_relaxed), Measured, Pending);
			PendingUntimedItems<BodyType>.store(Pending, std::memory_order_relaxed);
			MaxUntimedItems<BodyType>.store(Forecast, std::memory_order_relaxed);
		}
		int32 LoadItemNanoseconds() const
		{
			return CostlyItemNanoseconds<BodyType>.load(std::memory_order_relaxed);
		}
		void StoreItemNanoseconds(int32 Nanoseconds) const
		{
			CostlyItemNanoseconds<BodyType>.store(Nanoseconds, std::memory_order_relaxed);
		}
	};

	struct FNoForecast
	{
		int32 Load() const
		{
			return 0;
		}
		void Store(int32) const
		{
		}
		int32 LoadItemNanoseconds() const
		{
			return 0;
		}
		void StoreItemNanoseconds(int32) const
		{
		}
	};

	template <typename BodyType>
	using TForecastFor = std::conditional_t<bRemembersCost<std::remove_cv_t<BodyType>>, TTypeForecast<std::remove_cv_t<BodyType>>, FNoForecast>;

	template <typename BodyType, typename ForecastType = TForecastFor<BodyType>>
	void Run(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, BodyType& Body, EParallelForFlags Flags,
		const ForecastType& Forecasts = ForecastType())
	{
		constexpr bool bRemember = !std::is_same_v<ForecastType, FNoForecast>;
		int32 Forecast = 0;
		if constexpr (bRemember)
		{
			// Nothing but this test stands between a small loop of a known body and a plain loop.
			Forecast = Forecasts.Load();
			if (Num > 0 && Num <= Forecast && !EnumHasAnyFlags(Flags, EParallelForFlags::Unbalanced)
				&& (++NumUntimedLoops & 63) != 0)
			{
				for (int32 Index = 0; Index < Num; ++Index)
				{
					Body(Index);
				}
				return;
			}
		}

		MinBatchSize = std::max(1, MinBatchSize);
		const EStart Mode = Start(DebugName, Num, MinBatchSize, Flags);
		if (Mode == EStart::Nothing)
		{
			return;
		}
		if (Mode == EStart::Serial)
		{
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Body(Index);
			}
			return;
		}
		const auto RangeBody = [&Body](int32 BatchStart, int32 BatchEnd)
		{
			for (int32 Index = BatchStart; Index < BatchEnd; ++Index)
			{
				Body(Index);
			}
		};
		if constexpr (bRemember)
		{
			// A loop that the forecast puts far beyond the inline budget has its helpers woken at
			// once: sampling it first would only make them start later. The forecast is the items
			// per untimed budget, or what one item costs for a body whose items each take longer
			// than that (a forecast of 0 items): sampled, such a loop would run its first item on
			// the caller alone before waking anyone, which for a dozen items of a hundred
			// microseconds doubles the loop. Every 64th such loop is sampled again, so that a body
			// that became cheap is noticed.
			if (!EnumHasAnyFlags(Flags, EParallelForFlags::Unbalanced))
			{
				const int32 ItemNanoseconds = Forecast > 0 ? 0 : Forecasts.LoadItemNanoseconds();
				const double ItemsPerSecond = Forecast > 0 ? double(Forecast) / ParallelForUntimedSeconds
					: ItemNanoseconds > 0 ? 1e9 / double(ItemNanoseconds) : 0.0;
				if (ItemsPerSecond > 0.0 && double(Num) > ItemsPerSecond * (double(DispatchAtOnceForecasts) * ParallelForUntimedSeconds)
					&& (++NumUntimedLoops & 63) != 0)
				{
					RunDispatched(DebugName, 0, Num, MinBatchSize, RangeBody, Flags, ItemsPerSecond);
					return;
				}
			}
		}

		// The caller starts alone, timing what it runs: one item (or as many as the body's last
		// timed loop says take about a microsecond, long enough to trust, so that a loop worth
		// helpers wakes them after that microsecond), then sixteen times as many each round, until
		// either the loop is done or the rest, at the speed measured so far, would take it longer
		// than the inline budget. Small loops thus never pay for a dispatch, whatever their size
		// in items, and costly items are shared at once.
		// (A round after a sample too short to trust is at most sixteen such samples, within the
		// inline budget; fewer rounds mean fewer counter reads on small loops.)
		int32 NumDone = 0;
		const double SecondsPerTick = GetSecondsPerTick();
		const uint64 StartTicks = __rdtsc();
		int32 RoundEnd = std::clamp(Forecast / 4, 1, Num);
		uint64 ElapsedTicks = 0;
		while (true)
		{
			for (int32 Index = NumDone; Index < RoundEnd; ++Index)
			{
				Body(Index);
			}
			NumDone = RoundEnd;
			ElapsedTicks = __rdtsc() - StartTicks;
			if (NumDone == Num)
			{
				break;
			}
			// A sample shorter than a few clock reads measures the clock, not the body.
			const double Elapsed = double(ElapsedTicks) * SecondsPerTick;
			if (Elapsed >= MinSampleSeconds && Elapsed * double(Num - NumDone) / double(NumDone) > ParallelForInlineSeconds)
			{
				break;
			}
			RoundEnd = int32(std::min<int64>(int64(NumDone) * 16, Num));
		}
		if constexpr (bRemember)
		{
			const int32 Measured = GetMaxUntimedItems(NumDone, ElapsedTicks);
			Forecasts.Store(Measured);
			Forecasts.StoreItemNanoseconds(GetCostlyItemNanoseconds(NumDone, ElapsedTicks, Measured));
		}
		if (NumDone == Num)
		{
			return;
		}

		RunDispatched(DebugName, NumDone, Num, MinBatchSize, RangeBody, Flags,
			double(NumDone) / std::max(double(ElapsedTicks) * SecondsPerTick, 1e-9));
	}

	template <typename BodyType>
	concept CLoopBody = std::is_invocable_v<std::remove_reference_t<BodyType>&, int32>
		&& !std::is_same_v<std::decay_t<BodyType>, TFunctionRef<void(int32)>>;
}

// Calls Body once for every index in [0, Num); returns when every call has returned.
void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags = EParallelForFlags::None);

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread = false);

// The same, with a name for the helper tasks and a smallest number of items per batch.
void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, TFunctionRef<void(int32)> Body,
	EParallelForFlags Flags = EParallelForFlags::None);

template <typename BodyType>
	requires UE::Core::Private::ParallelFor::CLoopBody<BodyType>
void ParallelFor(int32 Num, BodyType&& Body, EParallelForFlags Flags = EParallelForFlags::None)
{
	UE::Core::Private::ParallelFor::Run(TEXT("ParallelFor"), Num, 1, Body, Flags);
}

template <typename BodyType>
	requires UE::Core::Private::ParallelFor::CLoopBody<BodyType>
void ParallelFor(int32 Num, BodyType&& Body, bool bForceSingleThread, bool bPumpRenderingThread = false)
{
	UE::Core::Private::ParallelFor::Run(TEXT("ParallelFor"), Num, 1, Body,
		bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None);
}

template <typename BodyType>
	requires UE::Core::Private::ParallelFor::CLoopBody<BodyType>
void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, BodyType&& Body,
	EParallelForFlags Flags = EParallelForFlags::None)
{
	UE::Core::Private::ParallelFor::Run(DebugName, Num, MinBatchSize, Body, Flags);
}
