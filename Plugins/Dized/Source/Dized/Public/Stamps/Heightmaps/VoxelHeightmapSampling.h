#pragma once

#include "CoreMinimal.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

// What the heightmap sampling node computes from a heightmap reference at 2D positions: heights,
// the surface types its weight maps paint (alpha 1 everywhere) and the float metadata bound to
// weight maps. Only the outputs asked for are computed, and no weight map is sampled when neither
// surface types nor metadata are asked:
//
//     FVoxelHeightmapSampleRequest Request;
//     Request.bHeight = true;
//     const FVoxelHeightmapSamples Samples = SampleVoxelHeightmap(Ref, Positions, Request);
//
// Positions off the sampled interior of the grid get a NaN height; weights clamp onto their grid.
// A requested metadata that no weight map carries keeps its default values, as does one that is
// not a float channel. A reference without height data samples nothing (the node reports it).
// Any thread; the reference's grids are read, never written.
struct FVoxelHeightmapSampleRequest
{
	bool bHeight = false;
	bool bSurfaceTypes = false;
	bool bUseBicubic = false;
	// With bSurfaceTypes: the blends go straight into SurfaceTypeBuffer, as a pin carries them,
	// instead of SurfaceTypes.
	bool bSurfaceTypeBuffer = false;
	TArray<FVoxelMetadataRef> Metadatas;
};

struct FVoxelHeightmapSamples
{
	int32 Num = 0;
	// Num heights when asked.
	FVoxelFloatBuffer Heights;
	// Num blends when asked, else empty.
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	// Num blends when asked with bSurfaceTypeBuffer, else null. Shared: the buffer copies element
	// by element, and samples are moved around by value.
	TSharedPtr<FVoxelSurfaceTypeBlendBuffer> SurfaceTypeBuffer;
	// One buffer of Num values per requested metadata, by the metadata's index.
	TMap<int32, TSharedRef<FVoxelBuffer>> Metadatas;
};

// Unset when Heightmap has no height data or the position members are neither one value nor the
// same count.
TOptional<FVoxelHeightmapSamples> SampleVoxelHeightmap(const FVoxelHeightmapRef& Heightmap, const FVoxelVector2DBuffer& Positions, const FVoxelHeightmapSampleRequest& Request);
