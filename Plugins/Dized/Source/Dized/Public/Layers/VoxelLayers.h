#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Containers/VoxelHashMap.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Layers/VoxelStackLayer.h"
#include "Stamps/VoxelStampTreeFuture.h"

class AActor;
class FVoxelStampTree;
struct FVoxelQuery;
struct FVoxelHeightBulkQuery;
struct FVoxelHeightSparseQuery;
struct FVoxelVolumeBulkQuery;
struct FVoxelVolumeSparseQuery;
struct FVoxelHeightTransform;
struct FVoxelVolumeTransform;
struct FVoxelHeightStampRuntime;
struct FVoxelVolumeStampRuntime;

// An immutable snapshot of every layer of every loaded stack, mapping each (stack, layer) to the
// runtime that owns its stamp trees. Taken on the game thread, read on any thread; replaced, never
// modified, when its tracker rebuilds.
//
//     const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);   // game thread
//     if (Layers->HasLayer(FVoxelWeakStackLayer(StackLayer), Collector)) {...}
//
// Every read adds the snapshot's dependency to the caller's collector, so what was computed from
// it is invalidated when the tracker rebuilds with a change. Keys that are not in the snapshot give
// false, null or unset, never an error.
struct FVoxelHeightLayerRuntime
{
	FVoxelWeakStackLayer WeakStackLayer;
	TArray<TSharedRef<FVoxelStampTreeFuture>> StampTrees;
	float MaxDistance = 0;
	// The previous height layer of the stack, null for the lowest.
	TSharedPtr<const FVoxelHeightLayerRuntime> LayerBelow;

	// Evaluation: any thread. Every answer walks the stamp tree of the query's level (clamped to
	// the levels there are), asking the layer below first; outputs no stamp writes keep their value.
	// The tree of a level: waited for (running pending tree builds) when not built yet.
	TSharedPtr<const FVoxelStampTree> GetStampTree(int32 LOD) const;
	// Shape-stamp bounds over every level, with the layers below.
	TOptional<FVoxelBox> GetBounds(FVoxelDependencyCollector& Collector) const;
	// Can the surface of this layer or of one below pass through Box?
	bool IntersectsBounds(const FVoxelQuery& Query, const FVoxelBox& Box, uint8 BehaviorMask, bool bPadByMaxDistance) const;
	TOptional<FVoxelBox2D> GetStampBounds(const FVoxelQuery& Query, const FVoxelBox2D& Area, uint8 BehaviorMask) const;
	void QueryBulk(const FVoxelHeightBulkQuery& Query) const;
	void QuerySparse(const FVoxelHeightSparseQuery& Query) const;
	// Heights as vertical distances, Z minus height, void beyond MaxDistance.
	void QueryVolumeBulk(const FVoxelVolumeBulkQuery& Query) const;
	void QueryVolumeSparse(const FVoxelVolumeSparseQuery& Query) const;
	// One stamp overlapping the query, in stamp order: nothing when the current task is cancelled,
	// else the stamp's application between the query's before and after hooks of its kind.
	void ApplyStampBulk(const FVoxelHeightStampRuntime& StampRuntime, const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform) const;
	void ApplyStampSparse(const FVoxelHeightStampRuntime& StampRuntime, const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const;
};

struct FVoxelVolumeLayerRuntime
{
	FVoxelWeakStackLayer WeakStackLayer;
	TArray<TSharedRef<FVoxelStampTreeFuture>> StampTrees;
	// The intersection of the layer's Intersect stamps, infinite without any.
	FVoxelBox Bounds = FVoxelBox::Infinite;
	// The stack's last height layer; set on the stack's first volume layer only.
	TSharedPtr<const FVoxelHeightLayerRuntime> HeightLayer;
	TSharedPtr<const FVoxelVolumeLayerRuntime> LayerBelow;

	// As the height layer's; outside Bounds nothing of the layers below shows through.
	TSharedPtr<const FVoxelStampTree> GetStampTree(int32 LOD) const;
	TOptional<FVoxelBox> GetBounds(FVoxelDependencyCollector& Collector) const;
	bool IsBounded() const;
	bool IntersectsBounds(const FVoxelQuery& Query, const FVoxelBox& Box, uint8 BehaviorMask) const;
	TOptional<FVoxelBox> GetStampBounds(const FVoxelQuery& Query, const FVoxelBox& Box, uint8 BehaviorMask) const;
	void QueryBulk(const FVoxelVolumeBulkQuery& Query) const;
	void QuerySparse(const FVoxelVolumeSparseQuery& Query) const;
	// As the height layer's.
	void ApplyStampBulk(const FVoxelVolumeStampRuntime& StampRuntime, const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform) const;
	void ApplyStampSparse(const FVoxelVolumeStampRuntime& StampRuntime, const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const;
};

class FVoxelLayers : public TSharedFromThis<FVoxelLayers>
{
public:
	FVoxelObjectPtr World;
	TSharedRef<FVoxelDependency> Dependency;
	// The tracker's change counter when this was built.
	uint64 Serial = 0;
	TVoxelHashMap<FVoxelWeakStackLayer, TSharedRef<const FVoxelHeightLayerRuntime>> HeightLayers;
	TVoxelHashMap<FVoxelWeakStackLayer, TSharedRef<const FVoxelVolumeLayerRuntime>> VolumeLayers;

	explicit FVoxelLayers(const TSharedRef<FVoxelDependency>& InDependency)
		: Dependency(InDependency)
	{
	}

	// Game thread: flushes the world's pending stamps and rebuilds only when something changed.
	static TSharedRef<FVoxelLayers> Get(UWorld* World);
	// The layers placed by the owner's root component (the voxel world actor's tracker).
	static TSharedRef<FVoxelLayers> GetForActor(UWorld* World, AActor* Owner);
	// No world, no layers; its dependency is "FVoxelLayers::Empty". Any thread.
	static TSharedRef<FVoxelLayers> Empty();

	bool HasLayer(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const;
	TSharedPtr<const FVoxelHeightLayerRuntime> FindHeightLayer(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const;
	TSharedPtr<const FVoxelVolumeLayerRuntime> FindVolumeLayer(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const;
	// The runtime's bounds; unset when the key is not in the snapshot.
	TOptional<FVoxelBox> GetBounds(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const;
};
