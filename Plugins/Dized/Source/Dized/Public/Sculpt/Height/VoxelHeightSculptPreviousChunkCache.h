#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Layers/VoxelStackLayer.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
struct FVoxelStampRuntime;
class FVoxelDependencyTracker;

// The terrain under a height sculpt, per near tile, that relative heights are measured from.
// Entries are computed on a miss without this sculpt's own stamp and live until something they
// read is invalidated; the owner makes a new cache when the sculpt moves.
//
//     const TSharedRef<FVoxelHeightSculptPreviousChunkCache> Cache = MakeShared<FVoxelHeightSculptPreviousChunkCache>();
//     Cache->Owner = FVoxelObjectPtr(SculptActor);
//     const TSharedRef<const FVoxelHeightSculptPreviousChunk> Chunk = Cache->Get(Layers, SurfaceTypeTable, Layer, FIntPoint(2, -1));
//
// Any thread: one reader/writer spin lock guards the map, the query of a miss runs outside it;
// two threads missing one key may both compute it and the last insertion stays.
struct FVoxelHeightSculptPreviousChunk
{
	float Heights[256] = {};
	TSharedPtr<const FVoxelDependencyTracker> DependencyTracker;
};

class FVoxelHeightSculptPreviousChunkCache
{
public:
	// Sculpt cells to world: X = Ax * cx + Bx * cy + Tx, Y = Ay * cx + By * cy + Ty.
	double Ax = 1.;
	double Ay = 0.;
	double Bx = 0.;
	double By = 1.;
	double Tx = 0.;
	double Ty = 0.;
	float HeightScale = 1.f;
	float HeightOffset = 0.f;
	// The sculpt actor whose own stamp the query leaves out.
	FVoxelObjectPtr Owner;

	// True for the height sculpt stamp runtime of this very sculpt (its owner is Owner). Tests
	// may set the function to name another stamp as the sculpt's own.
	static bool (*IsOwnStampFunction)(const FVoxelHeightSculptPreviousChunkCache& Cache, const FVoxelStampRuntime& Stamp);
	bool IsOwnStamp(const FVoxelStampRuntime& Stamp) const;

	TSharedRef<const FVoxelHeightSculptPreviousChunk> Get(
		const FVoxelLayers& Layers,
		const FVoxelSurfaceTypeTable& SurfaceTypeTable,
		const FVoxelWeakStackLayer& Layer,
		const FIntPoint& NearKey);

private:
	std::atomic<uint32> LockWord{0};
	TMap<FIntPoint, TSharedPtr<const FVoxelHeightSculptPreviousChunk>> Chunks;

	void ReadLock();
	void ReadUnlock();
	void WriteLock();
	void WriteUnlock();
};

// What edits ask for previous heights.
class FVoxelHeightSculptPreviousHeights
{
public:
	virtual ~FVoxelHeightSculptPreviousHeights() = default;
	virtual void GetPreviousHeights(const FIntPoint& NearKey, TFunctionRef<void(const float* Heights, int32 Num)> Callback) const = 0;
};

// The previous heights of a layer of one world state, through a cache.
class FVoxelHeightSculptLayerPreviousHeights : public FVoxelHeightSculptPreviousHeights
{
public:
	FVoxelHeightSculptLayerPreviousHeights(
		const TSharedRef<FVoxelHeightSculptPreviousChunkCache>& Cache,
		const TSharedRef<const FVoxelLayers>& Layers,
		const TSharedRef<const FVoxelSurfaceTypeTable>& SurfaceTypeTable,
		const FVoxelWeakStackLayer& Layer)
		: Cache(Cache)
		, Layers(Layers)
		, SurfaceTypeTable(SurfaceTypeTable)
		, Layer(Layer)
	{
	}

	virtual void GetPreviousHeights(const FIntPoint& NearKey, TFunctionRef<void(const float* Heights, int32 Num)> Callback) const override;

private:
	const TSharedRef<FVoxelHeightSculptPreviousChunkCache> Cache;
	const TSharedRef<const FVoxelLayers> Layers;
	const TSharedRef<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	const FVoxelWeakStackLayer Layer;
};
