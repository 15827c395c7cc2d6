#pragma once

// The frame of one volume modifier application: voxel to world, how edited distances are stored,
// and the distances of what lies below the sculpt.
//
//     const TOptional<FVoxelVolumeSculptContext> Context = SculptActor->GetSculptContext(); // game thread
//     Context->PreviousProvider->GetPreviousDistances(FIntVector(0, 0, -1), [&](TConstArrayView<float> Distances)
//     {
//         // 512 distances in data voxels, x fastest, NaN where void; any thread
//     });
//
// The layer provider caches per near chunk until something it read is invalidated; two threads
// missing one chunk may both compute it and the last store stays.

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Layers/VoxelStackLayer.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyTracker;
class UWorld;
struct FVoxelVolumeSculptStamp;

class FVoxelVolumeSculptPreviousProvider
{
public:
	virtual ~FVoxelVolumeSculptPreviousProvider() = default;

	// Calls Callback once, synchronously, with the 512 distances of near chunk NearKey.
	virtual void GetPreviousDistances(const FIntVector& NearKey, TFunctionRef<void(TConstArrayView<float> Distances)> Callback) const = 0;
};

struct FVoxelVolumeSculptContext
{
	// Row vectors: a data voxel v maps to v * VoxelToWorld, absolute world position.
	FMatrix VoxelToWorld = FMatrix::Identity;
	bool bStoreMovableDistances = true;
	float MaxErrorPercentage = 0.5f;
	TSharedPtr<const FVoxelVolumeSculptPreviousProvider> PreviousProvider;
};

// Every distance void (all 32 bits set): what an Intersect sculpt sees below itself.
class FVoxelVolumeSculptVoidProvider : public FVoxelVolumeSculptPreviousProvider
{
public:
	void GetPreviousDistances(const FIntVector& NearKey, TFunctionRef<void(TConstArrayView<float> Distances)> Callback) const override;
};

struct FVoxelVolumeSculptPreviousChunk
{
	float Distances[512] = {};
	TSharedPtr<const FVoxelDependencyTracker> DependencyTracker;
};

// Held by the actor and by every layer provider made from it; thread-safe.
class FVoxelVolumeSculptPreviousCache
{
public:
	const FMatrix VoxelToWorld;
	const FVoxelObjectPtr Actor;

	FVoxelVolumeSculptPreviousCache(const FMatrix& VoxelToWorld, const FVoxelObjectPtr& Actor)
		: VoxelToWorld(VoxelToWorld)
		, Actor(Actor)
	{
	}

	// The chunk when cached and still valid.
	TSharedPtr<const FVoxelVolumeSculptPreviousChunk> Find(const FIntVector& NearKey) const;
	void Store(const FIntVector& NearKey, const TSharedRef<const FVoxelVolumeSculptPreviousChunk>& Chunk);
	int32 Num() const;

private:
	// Readers in the low 16 bits, a writer holds bit 16.
	mutable std::atomic<uint32> LockWord{0};
	TMap<FIntVector, TSharedPtr<const FVoxelVolumeSculptPreviousChunk>> Chunks;

	void ReadLock() const;
	void ReadUnlock() const;
	void WriteLock() const;
	void WriteUnlock() const;
};

// The distances of one stack layer of one world state, below the actor's own sculpt stamp.
class FVoxelVolumeSculptLayerProvider : public FVoxelVolumeSculptPreviousProvider
{
public:
	const TSharedRef<FVoxelVolumeSculptPreviousCache> Cache;
	const TSharedRef<const FVoxelLayers> Layers;
	const TSharedRef<const FVoxelSurfaceTypeTable> SurfaceTypes;
	const FVoxelWeakStackLayer StackLayer;

	FVoxelVolumeSculptLayerProvider(
		const TSharedRef<FVoxelVolumeSculptPreviousCache>& Cache,
		const TSharedRef<const FVoxelLayers>& Layers,
		const TSharedRef<const FVoxelSurfaceTypeTable>& SurfaceTypes,
		const FVoxelWeakStackLayer& StackLayer)
		: Cache(Cache)
		, Layers(Layers)
		, SurfaceTypes(SurfaceTypes)
		, StackLayer(StackLayer)
	{
	}

	void GetPreviousDistances(const FIntVector& NearKey, TFunctionRef<void(TConstArrayView<float> Distances)> Callback) const override;
};

namespace FVoxelVolumeSculptContextUtilities
{
	// The stack and layer edits work in: StackOverride when set (it must list Layer), else the
	// first voxel world of World, in actor order, whose stack lists Layer. Reports why and
	// returns nothing when there is none. Game thread.
	TOptional<FVoxelWeakStackLayer> ResolveStackLayer(const FVoxelVolumeSculptStamp& Stamp, UWorld* World);

	// The longest of the first three rows; a row of squared length at most 1e-8 counts as 0.
	double GetScale(const FMatrix& VoxelToWorld);

	// All 16 values equal, none NaN.
	bool IsSameMatrix(const FMatrix& A, const FMatrix& B);
}
