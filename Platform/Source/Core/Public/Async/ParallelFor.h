#pragma once

/**
 * Data-parallel loops over an index range on the scheduler's workers; the call returns when
 * every index has been processed.
 *
 *     ParallelFor(Values.Num(), [&](int32 Index) { Values[Index] = Compute(Index); });
 *     ParallelFor(TEXT("Meshing"), NumChunks, 1, [&](int32 Chunk) { Mesh(Chunk); }, EParallelForFlags::Unbalanced);
 *
 * Guarantees: Body runs exactly once per index, on the calling thread and on workers at the same
 * time, in no particular order (bodies protect shared results themselves); ForceSingleThread
 * keeps index order on the caller. The caller always works too and never waits for a free
 * worker, so loops nested in tasks or in other loops cannot deadlock. Threads take batches of
 * indices from a shared counter as they become free, so uneven items even out. A loop too small
 * to be worth a dispatch runs on the caller alone (see ParallelForInlineSeconds); nothing is
 * allocated then. A negative count is an error: it is logged and nothing runs.
 *
 * A lambda or other callable is taken by its own type, so that a loop run on the caller calls it
 * directly (inlined, as a plain loop would) and helpers call it once per batch rather than once per
 * index; a TFunctionRef goes through the same code, one indirect call per index.
 */

#include "CoreTypes.h"
#include "Misc/EnumClassFlags.h"
#include "Templates/Function.h"

#include <algorithm>
#include <type_traits>
#include <x86intrin.h>

enum class EParallelForFlags
{
	None = 0,
	/** Runs the loop on the calling thread, in index order. */
	ForceSingleThread = 1,
	/** Items differ in cost: they are handed out one batch of the minimum size at a time. */
	Unbalanced = 2,
	/** Accepted for compatibility; the render thread pumps itself. */
	PumpRenderingThread = 4,
	/** The helper tasks run on the background workers. */
	BackgroundPriority = 8,
};
ENUM_CLASS_FLAGS(EParallelForFlags)

/**
 * The work, in seconds of the caller's time, below which a loop runs on the caller alone. The
 * caller times its first items (one, then sixteen times as many each round) and dispatches to
 * helpers only once the rest, at that speed, would take longer than this. Found by measurement
 * (Benchmarks/SchedulerBenchmarks, trivial and square-root bodies): waking helpers and waiting
 * for the last of them costs 5 to 15 microseconds with 14 workers on a loaded 15-core machine,
 * and about 2 on an idle one; below twice that a dispatch lost against the caller alone, above
 * it the helpers won.
 */
inline constexpr double ParallelForInlineSeconds = 20e-6;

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

	/** What a loop starts with; logs a negative count. MinBatchSize is at least 1. */
	EStart Start(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, EParallelForFlags Flags);

	// A sample shorter than this is mostly the cost of reading the counter.
	inline constexpr double MinSampleSeconds = 0.5e-6;

	/**
	 * Seconds per tick of the processor's time-stamp counter, measured against the monotonic clock
	 * once per process. The sample reads the counter (about 10 ns) rather than the clock (about 25):
	 * with the loop's first item and the check after it, that is most of what a small loop costs.
	 */
	double GetSecondsPerTick();

	/** Runs [First, Num) over the caller and helpers; RangeBody runs one batch [Start, End). */
	void RunDispatched(const TCHAR* DebugName, int32 First, int32 Num, int32 MinBatchSize,
		TFunctionRef<void(int32 Start, int32 End)> RangeBody, EParallelForFlags Flags);

	template <typename BodyType>
	void Run(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, BodyType& Body, EParallelForFlags Flags)
	{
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

		// The caller starts alone, timing what it runs: one item, then sixteen times as many each
		// round, until either the loop is done or the rest, at the speed measured so far, would
		// take it longer than waking helpers and waiting for them costs. Small loops thus never
		// pay for a dispatch, whatever their size in items, and costly items are shared at once.
		// (A round after a sample too short to trust is at most sixteen such samples, well
		// inside the inline budget; fewer rounds mean fewer counter reads on small loops.)
		int32 NumDone = 0;
		const double SecondsPerTick = GetSecondsPerTick();
		const uint64 StartTicks = __rdtsc();
		int32 RoundEnd = 1;
		while (true)
		{
			for (int32 Index = NumDone; Index < RoundEnd; ++Index)
			{
				Body(Index);
			}
			NumDone = RoundEnd;
			if (NumDone == Num)
			{
				return;
			}
			// A sample shorter than a few clock reads measures the clock, not the body.
			const double Elapsed = double(__rdtsc() - StartTicks) * SecondsPerTick;
			if (Elapsed >= MinSampleSeconds && Elapsed * double(Num - NumDone) / double(NumDone) > ParallelForInlineSeconds)
			{
				break;
			}
			RoundEnd = int32(std::min<int64>(int64(NumDone) * 16, Num));
		}

		RunDispatched(DebugName, NumDone, Num, MinBatchSize, [&Body](int32 BatchStart, int32 BatchEnd)
		{
			for (int32 Index = BatchStart; Index < BatchEnd; ++Index)
			{
				Body(Index);
			}
		}, Flags);
	}

	template <typename BodyType>
	concept CLoopBody = std::is_invocable_v<std::remove_reference_t<BodyType>&, int32>
		&& !std::is_same_v<std::decay_t<BodyType>, TFunctionRef<void(int32)>>;
}

/** Calls Body once for every index in [0, Num); returns when every call has returned. */
void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags = EParallelForFlags::None);

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread = false);

/** The same, with a name for the helper tasks and a smallest number of items per batch. */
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
