#pragma once

// How the weight maps of a heightmap become surface types and metadata at sampled points, shared by
// the heightmap stamp's sparse application and the heightmap sampling node:
//
//     const FVoxelHeightmapSampledLayers Layers = VoxelHeightmapWeightLayers::Sample(Weights, Query.MetadatasToQuery, Num, bSurfaceTypes, bMetadata, SampleLayer);
//     VoxelHeightmapWeightLayers::PaintSurfaceTypes(Layers, DefaultSurfaceType, Alphas, Num, WriteBlend);
//
// Maps of the same surface type form a group (weight-blended and alpha-blended maps apart, in order
// of first appearance) weighing the sum of their maps. At a point the non-zero weight-blended groups
// share the blend; with none (or an empty result) it is the default surface type alone, at full
// weight; then every non-zero alpha-blended group is laid over it by its weight clamped to [0, 1].
// Points whose alpha is exactly 0 are skipped. Runs on the caller's thread, allocating nothing for
// up to 16 maps beyond the weight buffers.

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

struct FVoxelHeightmapSampledLayer
{
	const FVoxelHeightmapStampWeightLayer* Layer = nullptr;
	// One weight per point.
	FVoxelFloatBuffer Weights;
	bool bSurfaceType = false;
	bool bMetadata = false;
};

using FVoxelHeightmapSampledLayers = TArray<FVoxelHeightmapSampledLayer, TInlineAllocator<16>>;

namespace VoxelHeightmapWeightLayers
{
	// Fills the Num weights of one map.
	using FSampleLayer = TFunctionRef<void(const FVoxelHeightmapStampWeightLayer& Layer, float* OutWeights)>;
	// Receives the finished blend of point Index with that point's alpha.
	using FWriteBlend = TFunctionRef<void(int32 Index, const FVoxelSurfaceTypeBlend& Blend, float Alpha)>;
	// The blend of point Index, to be painted over.
	using FEditBlend = TFunctionRef<FVoxelSurfaceTypeBlend&(int32 Index)>;

	// The maps needed, in order: with bSurfaceTypes those with a surface type, with bMetadata those
	// whose metadata is in Metadatas; each sampled into Num weights.
	FVoxelHeightmapSampledLayers Sample(TConstArrayView<FVoxelHeightmapStampWeightLayer> Layers, TConstArrayView<FVoxelMetadataRef> Metadatas, int32 Num, bool bSurfaceTypes, bool bMetadata, FSampleLayer SampleLayer);

	// Alphas: one per point, or one for all.
	void PaintSurfaceTypes(TConstArrayView<FVoxelHeightmapSampledLayer> Layers, FVoxelSurfaceType DefaultSurfaceType, const FVoxelFloatBuffer& Alphas, int32 Num, FWriteBlend WriteBlend);
	// Every point at alpha 1, each blend painted in place.
	void PaintSurfaceTypes(TConstArrayView<FVoxelHeightmapSampledLayer> Layers, FVoxelSurfaceType DefaultSurfaceType, int32 Num, FEditBlend EditBlend);
}
