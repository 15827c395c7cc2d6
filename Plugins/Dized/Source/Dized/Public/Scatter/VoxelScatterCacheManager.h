#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Math/VoxelBox.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Runtime/VoxelGraphParameterManager.h"
#include "Tasks/VoxelSpinLock.h"

#include <bit>

class FVoxelDependency;
class FVoxelDependencyTracker;
class FVoxelInvalidationQueue;
struct FVoxelGraphQuery;
struct FVoxelPointSet;

class FVoxelScatterCacheManager;

// The chunk context of one scatter evaluation: the chunk it generates, and the larger bounds its
// nodes ask points for. Whoever runs a chunk evaluation adds both parameters:
//
//     FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, ChunkBox, true);
//     FVoxelGraphParameters::FScatterCacheManager& Cache = Query.AddParameter<FVoxelGraphParameters::FScatterCacheManager>();
//     Cache.Manager = Manager; Cache.Owner = Actor; Cache.InvalidationQueue = &Queue;
//
// The values live in the query's context arena and die with it; the evaluation reads and extends
// them on its own thread only.
namespace FVoxelGraphParameters
{
	struct DIZED_API FPointSetChunkBounds : FUniformParameter
	{
		FVoxelBox ChunkBounds;
		// Meaningful only while bHasExtendedBounds is true.
		mutable FVoxelBox ExtendedBounds;
		mutable bool bHasExtendedBounds = false;
		bool bTrackExtendedBounds = false;

		// A new value on Query, nothing extended yet.
		static FPointSetChunkBounds& Add(FVoxelGraphQuery& Query, const FVoxelBox& ChunkBounds, bool bTrackExtendedBounds);

		// Records that the evaluation needs points inside Bounds (nothing when not tracking).
		void ExtendBounds(const FVoxelBox& Bounds) const;
	};

	struct DIZED_API FScatterCacheManager : FUniformParameter
	{
		TSharedPtr<FVoxelScatterCacheManager> Manager;
		FVoxelObjectPtr Owner;
		FVoxelInvalidationQueue* InvalidationQueue = nullptr;
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FPointSetChunkBounds)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FScatterCacheManager)

// What names a cached chunk beyond its 32-bit key: the chunk position and the three settings of
// the point-cache node, compared bit for bit. A stored chunk whose identity differs from the one
// asked for is a miss, so a key collision never serves another chunk's points.
struct FVoxelScatterChunkIdentity
{
	FIntVector Chunk = FIntVector(0, 0, 0);
	float ChunkSize = 0.f;
	float CacheSize = 0.f;
	float BoundsExtension = 0.f;

	[[nodiscard]] bool operator==(const FVoxelScatterChunkIdentity& Other) const
	{
		return Chunk == Other.Chunk &&
			std::bit_cast<uint32>(ChunkSize) == std::bit_cast<uint32>(Other.ChunkSize) &&
			std::bit_cast<uint32>(CacheSize) == std::bit_cast<uint32>(Other.CacheSize) &&
			std::bit_cast<uint32>(BoundsExtension) == std::bit_cast<uint32>(Other.BoundsExtension);
	}
	// The budget of the node entry in bytes: CacheSize megabytes, 256 when CacheSize is not a
	// positive finite number.
	[[nodiscard]] int64 GetBudgetInBytes() const;
};

// The point cache of scatter evaluations: the point set of every chunk that a point-cache node
// computed, by owner, node and chunk key, kept across evaluations and world states.
//
//     const TSharedRef<FVoxelScatterCacheManager> Manager = FVoxelScatterCacheManager::Create();
//     if (const TSharedPtr<const FVoxelPointSet> Points = Manager->Find(Owner, NodeGuid, Key, Identity)) { return Points; }
//     Manager->Add(Owner, NodeGuid, Key, Identity, Points, Tracker);   // Tracker: what computing Points read
//
// Coherence: a chunk is stored with the tracker of its computation; once that tracker is
// invalidated the chunk is stale, never returned, and dropped by the next Find. Readers of a chunk
// record Dependency over its bounds, which the chunk's tracker callback invalidates.
// Memory: each node entry holds at most its CacheSize megabytes of point sets (see
// FVoxelScatterChunkIdentity::GetBudgetInBytes); beyond that the least recently found or added
// chunks leave first, and a chunk larger than the whole budget is not kept.
// Threads: any; one spin lock is held only around the map work, never while computing. Stored
// point sets are immutable and shared by every reader.
class DIZED_API FVoxelScatterCacheManager : public TSharedFromThis<FVoxelScatterCacheManager>
{
public:
	// Named "VoxelScatterCacheManager".
	const TSharedRef<FVoxelDependency> Dependency;

	[[nodiscard]] static TSharedRef<FVoxelScatterCacheManager> Create();

	// Null when nothing is stored under the key, the stored chunk is stale (then dropped) or it
	// was stored for another identity.
	[[nodiscard]] TSharedPtr<const FVoxelPointSet> Find(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid, uint32 ChunkKey, const FVoxelScatterChunkIdentity& Identity);
	// Stores or replaces the chunk, then evicts down to the node entry's budget.
	void Add(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid, uint32 ChunkKey, const FVoxelScatterChunkIdentity& Identity, const TSharedRef<const FVoxelPointSet>& Points, const TSharedRef<FVoxelDependencyTracker>& DependencyTracker);
	void RemoveOwner(const FVoxelObjectPtr& Owner);

	// Stored chunks and their summed allocated size, for one node entry (0 when there is none).
	[[nodiscard]] int32 NumChunks(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid) const;
	[[nodiscard]] int64 GetAllocatedSize(const FVoxelObjectPtr& Owner, const FGuid& NodeGuid) const;

	UE_NONCOPYABLE(FVoxelScatterCacheManager);
	FVoxelScatterCacheManager();
	~FVoxelScatterCacheManager();

private:
	struct FChunk
	{
		uint32 Key = 0;
		FVoxelScatterChunkIdentity Identity;
		TSharedPtr<const FVoxelPointSet> Points;
		TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
		int64 AllocatedSize = 0;
		// Recency list, most recent first; slot indices, -1 at the ends.
		int32 Previous = -1;
		int32 Next = -1;
	};
	struct FNode
	{
		TVoxelHashMap<uint32, int32> KeyToSlot;
		TArray<FChunk> Slots;
		TArray<int32> FreeSlots;
		int32 MostRecent = -1;
		int32 LeastRecent = -1;
		int64 AllocatedSize = 0;

		void Unlink(int32 Slot);
		void LinkFirst(int32 Slot);
		void Remove(int32 Slot);
	};
	struct FOwner
	{
		FVoxelObjectPtr Owner;
		TVoxelHashMap<FGuid, FNode> Nodes;
	};

	mutable FVoxelSpinLock Lock;
	TVoxelHashMap<FVoxelObjectPtr, FOwner> Owners;
};
