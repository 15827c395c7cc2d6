#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Query/VoxelQuery.h"
#include "Dependencies/VoxelDependencyCollector.h"

// One batch of work handed to a layer runtime and, split and clipped, to each stamp it applies:
// heights on a dense 2D grid, heights and attributes at 2D positions, distances on a dense 3D grid,
// distances and attributes at 3D positions. The records reference their outputs and inputs and own
// nothing but the gathered positions and output slots of a clipped sparse query (shared buffers).
//
//     FVoxelVolumeBulkQuery Bulk(Query, Distances, Start, FIntVector(32), Step);
//     if (const TOptional<FVoxelVolumeBulkQuery> Inside = Bulk.Clip(StampBounds)) { Stamp.ApplyBulk(*Inside, Payload); }
//
// Clip keeps the points whose world position lies inside a box (both faces inclusive); Split
// returns the inside part and the parts left over, which together hold every point once. An
// infinite box returns the query unchanged. Bulk parts differ only in their index box; a sparse
// part keeps writing at its original output slots: Indices gives, for its position i, the slot in
// the full outputs (heights, distances, surface types and metadata alike). Sparse part bounds come
// from box arithmetic (the query's bounds cut by the box), not from the points. None of this
// fails; parts share the caller's outputs and must not outlive the request. The field order of the
// bulk records is what the world kernels read.
// The parts a Split leaves outside its box.
template <typename QueryType>
using TVoxelQueryParts = TArray<QueryType, TInlineAllocator<6>>;

// What every query kind offers a stamp whose data can change: the dependencies it reads go to the
// collector of the query's context. Holds no data, so the records keep their layout.
template <typename QueryType>
struct TVoxelLayerQueryDependencies
{
	void AddDependency(const FVoxelDependency& Dependency) const
	{
		GetCollector().AddDependency(Dependency);
	}
	void AddDependency(const FVoxelDependency& Dependency, const FVoxelBox2D& Bounds) const
	{
		GetCollector().AddDependency(Dependency, Bounds);
	}
	void AddDependency(const FVoxelDependency& Dependency, const FVoxelBox& Bounds) const
	{
		GetCollector().AddDependency(Dependency, Bounds);
	}

private:
	FVoxelDependencyCollector& GetCollector() const
	{
		return static_cast<const QueryType&>(*this).Query->DependencyCollector;
	}
};

struct FVoxelHeightBulkQuery : TVoxelLayerQueryDependencies<FVoxelHeightBulkQuery>
{
	const FVoxelQuery* Query = nullptr;
	FVoxelIntBox2D Indices;
	FVector2d Start = FVector2d::ZeroVector;
	float Step = 1.f;
	// Point (x, y) writes Heights[x + y * Stride].
	TArrayView<float> Heights;
	int32 Stride = 0;
	const FVoxelPreviousStamps* PreviousStamps = nullptr;

	FVoxelHeightBulkQuery() = default;
	FVoxelHeightBulkQuery(const FVoxelQuery& InQuery, TArrayView<float> InHeights, const FVector2d& InStart, const FIntPoint& Size, float InStep);

	// World XY box of the index range.
	FVoxelBox2D GetBounds() const;
	[[nodiscard]] TOptional<FVoxelHeightBulkQuery> Clip(const FVoxelBox2D& Box) const;
	void Split(const FVoxelBox2D& Box, TOptional<FVoxelHeightBulkQuery>& OutInside, TVoxelQueryParts<FVoxelHeightBulkQuery>& OutOutside) const;
};

struct FVoxelVolumeBulkQuery : TVoxelLayerQueryDependencies<FVoxelVolumeBulkQuery>
{
	// Asked by a height layer for the heights of an XY index box before it computes them; true
	// means Heights (X fastest over the box) were filled.
	struct FHeightProvider
	{
		bool (*Function)(const void* Context, TArrayView<float> Heights, const FVoxelIntBox2D& Indices) = nullptr;
		const void* Context = nullptr;
	};

	const FVoxelQuery* Query = nullptr;
	FVoxelIntBox Indices;
	FVector3d Start = FVector3d::ZeroVector;
	float Step = 1.f;
	// Point (x, y, z) writes Distances[x + y * StrideY + z * StrideZ].
	TArrayView<float> Distances;
	int32 StrideY = 0;
	int32 StrideZ = 0;
	FHeightProvider HeightProvider;
	const FVoxelPreviousStamps* PreviousStamps = nullptr;

	FVoxelVolumeBulkQuery() = default;
	FVoxelVolumeBulkQuery(const FVoxelQuery& InQuery, TArrayView<float> InDistances, const FVector3d& InStart, const FIntVector& Size, float InStep);
	FVoxelVolumeBulkQuery(const FVoxelQuery& InQuery, TArrayView<float> InDistances, const FVector3d& InStart, const FVoxelIntBox& InIndices, float InStep, int32 InStrideY, int32 InStrideZ);

	FVoxelBox GetBounds() const;
	[[nodiscard]] TOptional<FVoxelVolumeBulkQuery> Clip(const FVoxelBox& Box) const;
	void Split(const FVoxelBox& Box, TOptional<FVoxelVolumeBulkQuery>& OutInside, TVoxelQueryParts<FVoxelVolumeBulkQuery>& OutOutside) const;
};

struct FVoxelHeightSparseQuery : TVoxelLayerQueryDependencies<FVoxelHeightSparseQuery>
{
	const FVoxelQuery* Query = nullptr;
	int32 Num = 0;
	// Empty when surface types are not asked.
	TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes;
	const FVoxelMetadataOutputs* MetadataOutputs = nullptr;
	// When set, position i writes slot Indices[i] of every output, else slot i.
	TOptional<FVoxelInt32Buffer> Indices;
	bool bQuerySurfaceTypes = false;
	TArray<FVoxelMetadataRef> MetadatasToQuery;
	TArrayView<float> Heights;
	FVoxelDoubleVector2DBuffer Positions;
	FVoxelBox2D Bounds;
	const FVoxelPreviousStamps* PreviousStamps = nullptr;

	FVoxelHeightSparseQuery() = default;
	static FVoxelHeightSparseQuery Create(const FVoxelQuery& Query, TArrayView<float> Heights, TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs, const FVoxelDoubleVector2DBuffer& Positions, bool bQuerySurfaceTypes, TArray<FVoxelMetadataRef> MetadatasToQuery);

	int32 GetOutputIndex(const int32 Index) const
	{
		return Indices ? static_cast<const int32*>(Indices->GetRawData())[Index & Indices->GetIndexMask()] : Index;
	}
	[[nodiscard]] TOptional<FVoxelHeightSparseQuery> Clip(const FVoxelBox2D& Box) const;
	void Split(const FVoxelBox2D& Box, TOptional<FVoxelHeightSparseQuery>& OutInside, TVoxelQueryParts<FVoxelHeightSparseQuery>& OutOutside) const;
};

struct FVoxelVolumeSparseQuery : TVoxelLayerQueryDependencies<FVoxelVolumeSparseQuery>
{
	const FVoxelQuery* Query = nullptr;
	int32 Num = 0;
	TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes;
	const FVoxelMetadataOutputs* MetadataOutputs = nullptr;
	TOptional<FVoxelInt32Buffer> Indices;
	bool bQuerySurfaceTypes = false;
	TArray<FVoxelMetadataRef> MetadatasToQuery;
	TArrayView<float> Distances;
	FVoxelDoubleVectorBuffer Positions;
	FVoxelBox Bounds;
	const FVoxelPreviousStamps* PreviousStamps = nullptr;

	FVoxelVolumeSparseQuery() = default;
	static FVoxelVolumeSparseQuery Create(const FVoxelQuery& Query, TArrayView<float> Distances, TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs, const FVoxelDoubleVectorBuffer& Positions, bool bQuerySurfaceTypes, TArray<FVoxelMetadataRef> MetadatasToQuery);

	int32 GetOutputIndex(const int32 Index) const
	{
		return Indices ? static_cast<const int32*>(Indices->GetRawData())[Index & Indices->GetIndexMask()] : Index;
	}
	[[nodiscard]] TOptional<FVoxelVolumeSparseQuery> Clip(const FVoxelBox& Box) const;
	void Split(const FVoxelBox& Box, TOptional<FVoxelVolumeSparseQuery>& OutInside, TVoxelQueryParts<FVoxelVolumeSparseQuery>& OutOutside) const;
};

// The process-wide empty metadata outputs, for samplers that want no metadata. Never modified.
const FVoxelMetadataOutputs& GetEmptyMetadataOutputs();

// Fills Query's outputs with what the stamps under the current override stamp give: a copy of the
// query without PreviousStamps goes to Query.PreviousStamps, which the caller checks is set.
void ApplyPreviousStamps(const FVoxelHeightBulkQuery& Query);
void ApplyPreviousStamps(const FVoxelHeightSparseQuery& Query);
void ApplyPreviousStamps(const FVoxelVolumeBulkQuery& Query);
void ApplyPreviousStamps(const FVoxelVolumeSparseQuery& Query);
