#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Buffers/VoxelStructBuffers.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;
struct FVoxelStampRuntime;
class FVoxelSurfaceTypeBlend;
struct FVoxelHeightLayerRuntime;
struct FVoxelVolumeLayerRuntime;
struct FVoxelHeightBulkQuery;
struct FVoxelHeightSparseQuery;
struct FVoxelVolumeBulkQuery;
struct FVoxelVolumeSparseQuery;

// The context every sample of a layer runs in: level of detail, the layers snapshot it reads, the
// surface-type table, where the dependencies of the result go, optional per-stamp hooks and stamp
// filters, and the layers whose stamps are being applied further up the call stack.
//
//     const FVoxelQuery Query(LOD, *Layers, *FVoxelSurfaceTypeTable::Get(), FVoxelDependencyCollector::Null);
//     const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Layer, Start, FIntVector(32), 100.f);
//     if (Query.CheckCanQuery(Layer)) { Heights = Query.SampleHeightLayer(Layer, Positions); }
//
// A context lives on the stack of the thread that evaluates and references what it names: the
// snapshot, the table and the collector must outlive it. Samplers run synchronously on the calling
// thread (any thread) and fill what no stamp writes with the all-ones NaN (bits 0xFFFFFFFF, "no
// value"); a layer missing from the snapshot is no error. A stamp about to sample a layer asks
// CheckCanQuery first and skips the sample when it is false.
struct FVoxelQueryHooks
{
	template <typename LayerRuntimeType, typename QueryType>
	using THook = TFunction<void(const LayerRuntimeType& LayerRuntime, const FVoxelStampRuntime& StampRuntime, const QueryType& Query)>;

	THook<FVoxelHeightLayerRuntime, FVoxelHeightBulkQuery> BeforeHeightBulk;
	THook<FVoxelHeightLayerRuntime, FVoxelHeightSparseQuery> BeforeHeightSparse;
	THook<FVoxelVolumeLayerRuntime, FVoxelVolumeBulkQuery> BeforeVolumeBulk;
	THook<FVoxelVolumeLayerRuntime, FVoxelVolumeSparseQuery> BeforeVolumeSparse;
	THook<FVoxelHeightLayerRuntime, FVoxelHeightBulkQuery> AfterHeightBulk;
	THook<FVoxelHeightLayerRuntime, FVoxelHeightSparseQuery> AfterHeightSparse;
	THook<FVoxelVolumeLayerRuntime, FVoxelVolumeBulkQuery> AfterVolumeBulk;
	THook<FVoxelVolumeLayerRuntime, FVoxelVolumeSparseQuery> AfterVolumeSparse;
};

// Asked with each stamp while the stamps of an area are gathered in application order.
struct FVoxelStampFilter
{
	bool (*Function)(const void* Context, const FVoxelStampRuntime& StampRuntime) = nullptr;
	const void* Context = nullptr;

	bool IsSet() const
	{
		return Function != nullptr;
	}
	bool operator()(const FVoxelStampRuntime& StampRuntime) const
	{
		return Function(Context, StampRuntime);
	}
};

// What an override stamp calls to get the values before it (the earlier stamps and the layers
// below) into a query of its own. Only the two of the layer's kind are set; it lives on the stack
// of the evaluation for one stamp's application.
struct FVoxelPreviousStamps
{
	TFunction<void(const FVoxelHeightBulkQuery& Query)> HeightBulk;
	TFunction<void(const FVoxelHeightSparseQuery& Query)> HeightSparse;
	TFunction<void(const FVoxelVolumeBulkQuery& Query)> VolumeBulk;
	TFunction<void(const FVoxelVolumeSparseQuery& Query)> VolumeSparse;
};

struct FVoxelQuery
{
	int32 LOD = 0;
	const FVoxelLayers& Layers;
	const FVoxelSurfaceTypeTable& SurfaceTypeTable;
	FVoxelDependencyCollector& DependencyCollector;
	const FVoxelQueryHooks* Hooks = nullptr;
	// True ends the gathered list before the stamp asked about.
	FVoxelStampFilter StopBeforeStamp;
	// True ends the gathered list after the stamp asked about.
	FVoxelStampFilter StopAfterStamp;
	TArray<FVoxelWeakStackLayer, TInlineAllocator<4>> QueriedLayers;

	FVoxelQuery(int32 InLOD, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, FVoxelDependencyCollector& InDependencyCollector, const FVoxelQueryHooks* InHooks = nullptr)
		: LOD(InLOD)
		, Layers(InLayers)
		, SurfaceTypeTable(InSurfaceTypeTable)
		, DependencyCollector(InDependencyCollector)
		, Hooks(InHooks)
	{
	}
	FVoxelQuery(const FVoxelQuery&) = default;
	FVoxelQuery& operator=(const FVoxelQuery&) = delete;

	// A copy with Layer appended to QueriedLayers: what a layer hands the stamps it applies.
	[[nodiscard]] FVoxelQuery WithQueriedLayer(const FVoxelWeakStackLayer& Layer) const;

	// False, reporting "Cannot query {layer}: already queried in the stack. Queried layers: {list}",
	// when Layer (same stack and layer, whatever the kind) is already being evaluated up the stack.
	[[nodiscard]] bool CheckCanQuery(const FVoxelWeakStackLayer& Layer) const;

	// A height layer gives itself; a volume layer the height layer under its lowest volume layer.
	// Unset when the layer is not in the snapshot or has no height layer under it.
	[[nodiscard]] TOptional<FVoxelWeakStackLayer> GetUnderlyingHeightLayer(const FVoxelWeakStackLayer& Layer) const;

	// Can the surface of Layer (by the stamps of BehaviorMask, without max-distance padding) pass
	// through Bounds? False when the layer is not in the snapshot.
	[[nodiscard]] bool IntersectsBounds(const FVoxelWeakStackLayer& Layer, const FVoxelBox& Bounds, uint8 BehaviorMask) const;

	// One height per position; all NaN for a volume layer or a layer not in the snapshot.
	[[nodiscard]] FVoxelFloatBuffer SampleHeightLayer(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVector2DBuffer& Positions) const;
	// SurfaceTypes, when not empty, holds one blend per position; MetadataOutputs, when set, one
	// buffer per position for each of its keys. Both are written where stamps write them.
	[[nodiscard]] FVoxelFloatBuffer SampleHeightLayerWithAttributes(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVector2DBuffer& Positions, TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs) const;

	// One signed distance per position (positive outside), from a height or a volume layer.
	[[nodiscard]] FVoxelFloatBuffer SampleVolumeLayer(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVectorBuffer& Positions) const;
	[[nodiscard]] FVoxelFloatBuffer SampleVolumeLayerWithAttributes(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVectorBuffer& Positions, TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs) const;

	// Size.X * Size.Y * Size.Z distances, X fastest, point (x, y, z) at Start + Step * (x, y, z).
	// A negative size or more than 2^31 - 1 points is reported and gives an empty buffer.
	[[nodiscard]] FVoxelFloatBuffer SampleVolumeLayerBulk(const FVoxelWeakStackLayer& Layer, const FVector3d& Start, const FIntVector& Size, float Step) const;
};
