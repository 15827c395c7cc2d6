/*
 * Returns 16 by 16 blocks of the heights that lie below one height sculpt, sampled on demand and
 * kept per NearKey. Get first looks for a stored block under a shared lock, and on a miss samples
 * the layer with a query that stops at the sculpt's own stamp. Each block carries a dependency
 * tracker, and an invalidated tracker makes the next Get sample again. The map is guarded by a
 * small spin lock held in LockWord, with the reader count in the low bits and 0x10000 as the
 * writer's mark.
 */
#include "Sculpt/Height/VoxelHeightSculptPreviousChunkCache.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Query/VoxelQuery.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"

#include <thread>

// Static, so one function serves every cache. While it is null, IsOwnStamp uses its own test; once
// set, it replaces that test completely.
bool (*FVoxelHeightSculptPreviousChunkCache::IsOwnStampFunction)(const FVoxelHeightSculptPreviousChunkCache& Cache, const FVoxelStampRuntime& Stamp) = nullptr;

bool FVoxelHeightSculptPreviousChunkCache::IsOwnStamp(const FVoxelStampRuntime& Stamp) const
{
	if (IsOwnStampFunction)
	{
		return IsOwnStampFunction(*this, Stamp);
	}
	const FVoxelHeightSculptStampRuntime* SculptStamp = dynamic_cast<const FVoxelHeightSculptStampRuntime*>(&Stamp);
	// Without the validity check, an unset Owner could match a stamp whose SculptActor is unset
	// too.
	return SculptStamp && Owner.IsValid() && SculptStamp->SculptActor == Owner;
}

TSharedRef<const FVoxelHeightSculptPreviousChunk> FVoxelHeightSculptPreviousChunkCache::Get(
	const FVoxelLayers& Layers,
	const FVoxelSurfaceTypeTable& SurfaceTypeTable,
	const FVoxelWeakStackLayer& Layer,
	const FIntPoint& NearKey)
{
	ReadLock();
	if (const TSharedPtr<const FVoxelHeightSculptPreviousChunk>* Existing = Chunks.Find(NearKey))
	{
		if (!(*Existing)->DependencyTracker || !(*Existing)->DependencyTracker->IsInvalidated())
		{
			// The reference is taken while the lock is held, so the block stays alive even if a
			// writer replaces the entry right after.
			const TSharedRef<const FVoxelHeightSculptPreviousChunk> Result = Existing->ToSharedRef();
			ReadUnlock();
			return Result;
		}
	}
	// The read lock must be released before sampling: WriteLock waits for a zero word and would
	// wait forever on this thread's own reader count. Two threads can therefore miss the same key
	// together, and each returns the block it sampled.
	ReadUnlock();

	FVoxelDoubleVector2DBuffer Positions;
	Positions.Allocate(256);
	for (int32 Row = 0; Row < 16; Row++)
	{
		for (int32 Column = 0; Column < 16; Column++)
		{
			// For NearKey (2, -1), Column 5 and Row 3, the cell is (37, -13) and Index is 53. The
			// affine terms then turn the cell into a query position.
			const double CX = double(NearKey.X) * 16. + Column;
			const double CY = double(NearKey.Y) * 16. + Row;
			const int32 Index = Row * 16 + Column;
			Positions.X.SetGeneric(Index, FVoxelRuntimePinValue::Make(Ax * CX + Bx * CY + Tx));
			Positions.Y.SetGeneric(Index, FVoxelRuntimePinValue::Make(Ay * CX + By * CY + Ty));
		}
	}

	FVoxelDependencyCollector Collector(FName(TEXT("FVoxelHeightSculptPreviousChunk")));
	const TSharedRef<FVoxelHeightSculptPreviousChunk> Chunk = MakeShared<FVoxelHeightSculptPreviousChunk>();
	{
		FVoxelQuery Query(0, Layers, SurfaceTypeTable, Collector);
		// The query has no filter that skips one stamp: the gathered list ends before this sculpt.
		Query.StopBeforeStamp.Function = [](const void* Context, const FVoxelStampRuntime& Stamp)
		{
			return static_cast<const FVoxelHeightSculptPreviousChunkCache*>(Context)->IsOwnStamp(Stamp);
		};
		Query.StopBeforeStamp.Context = this;
		const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Layer, Positions);
		for (int32 Index = 0; Index < 256; Index++)
		{
			// A buffer with a single value stands for a constant height, which is spread over all
			// 256 cells.
			Chunk->Heights[Index] = Heights[Heights.Num() == 1 ? 0 : Index];
		}
	}
	Chunk->DependencyTracker = Collector.Finalize(nullptr, {});

	WriteLock();
	Chunks.Add(NearKey, Chunk);
	WriteUnlock();
	return Chunk;
}

void FVoxelHeightSculptPreviousChunkCache::ReadLock()
{
	while (true)
	{
		uint32 Word = LockWord.load(std::memory_order_relaxed);
		// A failed exchange means the word changed or the weak form failed spuriously, so the loop
		// reads it again.
		if (!(Word & 0x10000) && LockWord.compare_exchange_weak(Word, Word + 1, std::memory_order_acquire))
		{
			return;
		}
		std::this_thread::yield();
	}
}

void FVoxelHeightSculptPreviousChunkCache::ReadUnlock()
{
	LockWord.fetch_sub(1, std::memory_order_release);
}

void FVoxelHeightSculptPreviousChunkCache::WriteLock()
{
	while (true)
	{
		uint32 Expected = 0;
		if (LockWord.compare_exchange_weak(Expected, 0x10000, std::memory_order_acquire))
		{
			return;
		}
		std::this_thread::yield();
	}
}

void FVoxelHeightSculptPreviousChunkCache::WriteUnlock()
{
	// A plain store is enough, since no reader can add itself while the writer's mark is set.
	LockWord.store(0, std::memory_order_release);
}

void FVoxelHeightSculptLayerPreviousHeights::GetPreviousHeights(const FIntPoint& NearKey, TFunctionRef<void(const float* Heights, int32 Num)> Callback) const
{
	const TSharedRef<const FVoxelHeightSculptPreviousChunk> Chunk = Cache->Get(*Layers, *SurfaceTypeTable, Layer, NearKey);
	// The pointer is backed by the local Chunk reference, so it is only guaranteed to be valid
	// during the callback.
	Callback(Chunk->Heights, 256);
}
