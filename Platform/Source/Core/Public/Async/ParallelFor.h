#pragma once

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
 * Calls Body once for every index in [0, Num), spread over the scheduler's workers; returns when
 * every call has returned. The calling thread runs batches too and never waits for a free worker,
 * so a loop started from a worker (or nested in another loop) cannot deadlock. Negative Num is an
 * error and runs nothing.
 */
void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags = EParallelForFlags::None);

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread = false);

/** The same, with a name for the helper tasks and a smallest number of items per batch. */
void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, TFunctionRef<void(int32)> Body,
	EParallelForFlags Flags = EParallelForFlags::None);
