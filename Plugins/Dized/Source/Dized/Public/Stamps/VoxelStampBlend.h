#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Stamps/VoxelStampBlendSurface.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

struct FVoxelGraphQuery;
struct FVoxelHeightBulkQuery;
struct FVoxelHeightSparseQuery;
struct FVoxelVolumeBulkQuery;
struct FVoxelVolumeSparseQuery;
struct FVoxelHeightTransform;
struct FVoxelVolumeTransform;
struct FVoxelHeightStampRuntime;
struct FVoxelVolumeStampRuntime;

// The blending engine of height and volume stamps: stamp-local positions of a query part, the
// stamp's local heights or distances mapped to world values and blended into the query's outputs
// by blend mode, smoothness and bApplyOnVoid, with a per-sample weight that carries surface types
// and metadata along. A stamp runtime's bulk application:
//
//     const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Transform);
//     FVoxelStampUtilities::BlendDistances(*this, Query, Transform, ComputeMyDistances(Positions));
//
// and its sparse one, which also carries surface types, metadata and override stamps' Alpha:
//
//     FVoxelStampOutputs Outputs;
//     Outputs.GetValues = [&] { return ComputeMyDistances(Positions); };
//     FVoxelStampUtilities::ApplyDistancesSparse(*this, Query, Transform, *Overrides, nullptr, Outputs, Positions);
//
// World height = ((float)(x * Slope.X + y * Slope.Y) + local) * ScaleZ + OffsetZ, clamped to the
// transform's height range; world distance = local * MaxScale, cut beyond MaxDistance (except by
// a bulk Override). A void (all-ones) sample is filled only with bApplyOnVoid and never by
// Intersect. Local values hold one value per position in position order, or one constant; a
// shorter buffer is not read, and the part is left as it was. Runs on the voxel task applying
// the stamp; writes only its own points' output slots.
namespace FVoxelStampUtilities
{
	// Bulk: X fastest over the query's index box (then Y, then Z); sparse: point order.
	FVoxelDoubleVector2DBuffer ComputePositions(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform);
	FVoxelDoubleVector2DBuffer ComputePositions(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform);
	FVoxelDoubleVectorBuffer ComputePositions(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform);
	FVoxelDoubleVectorBuffer ComputePositions(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform);

	// Heights and distances only. LocalPositions are read for a tilted stamp's slope.
	void BlendHeights(const FVoxelHeightStampRuntime& Runtime, const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, const FVoxelFloatBuffer& LocalHeights, const FVoxelDoubleVector2DBuffer& LocalPositions);
	void BlendDistances(const FVoxelVolumeStampRuntime& Runtime, const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform, const FVoxelFloatBuffer& LocalDistances);

	// The sparse blend of values alone: writes them when bWriteValues, and when OutWeights is set
	// fills it with Num weights (0 where the stamp does not apply).
	void BlendHeightsSparse(const FVoxelHeightStampRuntime& Runtime, const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, const FVoxelFloatBuffer& LocalHeights, const FVoxelDoubleVector2DBuffer& LocalPositions, bool bWriteValues, FVoxelFloatBuffer* OutWeights = nullptr);
	void BlendDistancesSparse(const FVoxelVolumeStampRuntime& Runtime, const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, const FVoxelFloatBuffer& LocalDistances, bool bWriteValues, FVoxelFloatBuffer* OutWeights = nullptr);
}

// What a stamp gives the sparse application, evaluated only when needed, at most once each: its
// graph output node's inputs, or what a stamp without a graph computes. An input left unset is
// unconnected: it takes its default without evaluation (Alpha 1, no surface type).
struct FVoxelStampOutputs
{
	// "Height" or "Distance", stamp-local.
	TFunction<FVoxelFloatBuffer()> GetValues;
	// One blend per position or one.
	TFunction<TArray<FVoxelSurfaceTypeBlend>()> GetSurfaceTypes;
	TFunction<FVoxelFloatBuffer()> GetAlphas;
	// The buffer of the output node's metadata pin PinIndex; null when it has none.
	TFunction<TSharedPtr<const FVoxelBuffer>(int32 PinIndex)> GetMetadata;

	FVoxelSurfaceTypeBlend SurfaceTypeDefault;
	float AlphaDefault = 1.f;
};

namespace FVoxelStampUtilities
{
	// The whole sparse application of a stamp: the override application for an Override stamp
	// (shape replaced, surface types and metadata mixed by Alpha with those of the stamps below,
	// which run only when something is left for them and only with a Previous on the query), else
	// the blend. GraphQuery, when set, holds the previous-stamps record the stamp's graph may fill.
	void ApplyHeightsSparse(const FVoxelHeightStampRuntime& Runtime, const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, const FVoxelRuntimeMetadataOverrides& Overrides, FVoxelGraphQuery* GraphQuery, const FVoxelStampOutputs& Outputs, const FVoxelDoubleVector2DBuffer& LocalPositions);
	void ApplyDistancesSparse(const FVoxelVolumeStampRuntime& Runtime, const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, const FVoxelRuntimeMetadataOverrides& Overrides, FVoxelGraphQuery* GraphQuery, const FVoxelStampOutputs& Outputs, const FVoxelDoubleVectorBuffer& LocalPositions);
}
