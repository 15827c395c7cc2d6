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
 */

#include "CoreTypes.h"
#include "Misc/EnumClassFlags.h"
#include "Templates/Function.h"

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
 * caller times its first items (one, then four times as many each round) and dispatches to
 * helpers only once the rest, at that speed, would take longer than this. Found by measurement
 * (Benchmarks/SchedulerBenchmarks, trivial and square-root bodies): waking helpers and waiting
 * for the last of them costs 5 to 15 microseconds with 14 workers on a loaded 15-core machine,
 * and about 2 on an idle one; below twice that a dispatch lost against the caller alone, above
 * it the helpers won.
 */
inline constexpr double ParallelForInlineSeconds = 20e-6;

/** Calls Body once for every index in [0, Num); returns when every call has returned. */
void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags = EParallelForFlags::None);

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread = false);

/** The same, with a name for the helper tasks and a smallest number of items per batch. */
void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, TFunctionRef<void(int32)> Body,
	EParallelForFlags Flags = EParallelForFlags::None);
