#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

struct FVoxelHeightSparseQuery;
struct FVoxelVolumeSparseQuery;
class FVoxelRuntimeMetadataOverrides;

// How a stamp's surface types and metadata mix into a sparse query's outputs: by a weight per
// point (or one for all) in [0, 1], NaN counting as 1, the smooth-blend factor of the stamp's
// height or distance or the Alpha of an override stamp.
//
//     FVoxelStampUtilities::BlendSurfaceType(Query, Rock, Weights);
//     FVoxelStampUtilities::ApplyMetadata(Query, *Overrides, EvaluatedMetadata, Weights);
//
// Point p writes output slot Indices[p] (p without Indices); a one-element weight, surface-type
// or metadata buffer acts for every point, and one shorter than the points is not read. A
// constant weight that is not above 0 (NaN included) changes nothing; surface types are left
// alone when the query does not ask for them, and metadata the stamp does not override keeps
// what earlier stamps wrote. Runs on the task that applies the stamp and writes only its own
// points' slots.
namespace FVoxelStampUtilities
{
	// SurfaceTypes: one blend per point or one. Weight 1 replaces the output blend, less mixes it.
	void BlendSurfaceTypes(const FVoxelHeightSparseQuery& Query, TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelFloatBuffer& Weights);
	void BlendSurfaceTypes(const FVoxelVolumeSparseQuery& Query, TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelFloatBuffer& Weights);

	// One surface type for every point; a null type changes nothing.
	void BlendSurfaceType(const FVoxelHeightSparseQuery& Query, FVoxelSurfaceType SurfaceType, const FVoxelFloatBuffer& Weights);
	void BlendSurfaceType(const FVoxelVolumeSparseQuery& Query, FVoxelSurfaceType SurfaceType, const FVoxelFloatBuffer& Weights);

	// The buffer of each output-node metadata pin, by pin index.
	using FEvaluatedMetadata = TMap<int32, TSharedPtr<const FVoxelBuffer>>;
	using FEvaluateMetadataPin = TFunctionRef<TSharedPtr<const FVoxelBuffer>(int32 PinIndex)>;

	// Evaluates, once each, the pins of the requested metadata the overrides take from a pin,
	// then ApplyMetadata.
	void BlendMetadataFromGraph(const FVoxelHeightSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, FEvaluateMetadataPin EvaluatePin, const FVoxelFloatBuffer& Weights);
	void BlendMetadataFromGraph(const FVoxelVolumeSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, FEvaluateMetadataPin EvaluatePin, const FVoxelFloatBuffer& Weights);

	// Each requested metadata the overrides hold: its constant, or its pin's evaluated buffer
	// (skipped when missing), mixed into the query's output buffer for it.
	void ApplyMetadata(const FVoxelHeightSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FEvaluatedMetadata& Evaluated, const FVoxelFloatBuffer& Weights);
	void ApplyMetadata(const FVoxelVolumeSparseQuery& Query, const FVoxelRuntimeMetadataOverrides& Overrides, const FEvaluatedMetadata& Evaluated, const FVoxelFloatBuffer& Weights);
}
