#pragma once

// One volume modifier application: the near chunks the modifier's bounds touch, plus one chunk of
// border on every side, copied into a dense grid (distances, and where painted, surface types
// and float or colour metadata read at each voxel's closest surface point); the modifier edits
// the grid; the interior chunks (never the border) become the new version's near chunks, from
// which mid and far are rebuilt.
//
//     FVoxelVolumeSculptUtilities::ApplyModifier(Data, Loader, Context, DataHash, Runtime)
//         .Then(EVoxelTaskThread::GameThread, [](const TSharedRef<FVoxelSculptVolumeData>& NewData)
//         {
//             // adopt FVoxelBulkPtr::Create(NewData)
//         });
//
// Called on the game thread, returns at once; loading, filling, the edit and the write-back run
// on voxel tasks. Besides the grid's chunks, every child of the mid and far chunks that are
// rebuilt is loaded through Loader, so a peer holding only part of the tree gets the same new
// root as one holding all of it. An edit that cannot be made (a box over 0x3fffffff voxels, a
// region whose chunks failed to load, a sculpt of scale 0) completes with Data itself and is
// reported.

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelIntBox.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

class FVoxelBulkLoader;
class FVoxelVolumeModifierRuntime;
struct FVoxelBuffer;


struct FVoxelVolumeSculptGrid
{
	FIntVector SizeInChunks = FIntVector::ZeroValue;
	FIntVector Size = FIntVector::ZeroValue;
	int32 NumVoxels = 0;
	// Grid voxel (x, y, z) is data voxel ChunkMin * 8 + (x, y, z).
	FIntVector ChunkMin = FIntVector::ZeroValue;
	TSharedPtr<const FVoxelSculptVolumeData> Data;
	TSharedPtr<const FVoxelVolumeSculptPreviousProvider> PreviousProvider;
	// The loaded near chunks of the grid's box, by absolute near key.
	TVoxelHashMap<FIntVector, TSharedRef<const FVoxelVolumeNearChunk>> Chunks;

	uint8 bDistancesModified = 0;
	uint8 bSurfacesModified = 0;
	TArray<FVoxelMetadataRef> MetadataRefs;

	// Index x + Size.X * (y + Size.Y * z), data voxels, NaN where void.
	TArray<float> Distances;

	// Painted surfaces, NumVoxels each; set when a loaded chunk has some, or by a modifier.
	struct FSurfaces
	{
		TArray<float> Alphas;
		TArray<FVoxelSurfaceTypeBlend> Blends;
	};
	TOptional<FSurfaces> Surfaces;

	// One metadata channel: NumVoxels alphas, and NumVoxels values of the channel's type.
	struct FMetadataChannel
	{
		TArray<float> Alphas;
		TSharedPtr<FVoxelBuffer> Values;
	};
	// Float and linear colour channels only; a modifier writing one adds it to MetadataRefs.
	TVoxelHashMap<FVoxelMetadataRef, FMetadataChannel> Metadata;
	// The types of the loaded channels that could not be sampled (nor are written back), for the
	// application's report.
	TArray<FString> UnsupportedMetadataTypes;

	int32 GetIndex(const int32 X, const int32 Y, const int32 Z) const
	{
		return X + Size.X * (Y + Size.Y * Z);
	}

	// Fills the distances from the loaded chunks and the layers below. Worker thread.
	static TSharedRef<FVoxelVolumeSculptGrid> Create(
		const FVoxelIntBox& ChunkBox,
		const TSharedRef<const FVoxelSculptVolumeData>& Data,
		const TSharedRef<const FVoxelVolumeSculptPreviousProvider>& PreviousProvider,
		const FVoxelVolumeChunkMap& Chunks);

	// Samples the loaded surface blocks and metadata tiles at each voxel's closest surface
	// position (its own where it has none), interpolating their corners. Worker thread.
	static void SampleSurfacesAndMetadata(FVoxelVolumeSculptGrid& Grid, TConstArrayView<float> ClosestX, TConstArrayView<float> ClosestY, TConstArrayView<float> ClosestZ);

	// The new version: the interior chunks rewritten, everything else shared; Grid.Data itself
	// when a parent to rebuild lacks a loaded child. Worker thread.
	static TSharedRef<FVoxelSculptVolumeData> BuildNewData(
		const FVoxelVolumeSculptGrid& Grid,
		bool bStoreMovableDistances,
		float MaxErrorPercentage);
};

namespace FVoxelVolumeSculptUtilities
{
	// Near-chunk keys (max exclusive) of an edit of WorldBounds: the touched chunks of the bounds
	// grown by 2 voxels, plus one chunk of border. False when the grid would exceed 0x3fffffff
	// voxels or the bounds are not finite.
	bool GetChunkBox(const FMatrix& VoxelToWorld, const FVoxelBox& WorldBounds, FVoxelIntBox& OutChunkBox);

	TVoxelFuture<FVoxelSculptVolumeData> ApplyModifier(
		const TSharedRef<const FVoxelSculptVolumeData>& Data,
		const TSharedRef<FVoxelBulkLoader>& Loader,
		const FVoxelVolumeSculptContext& Context,
		const FVoxelBulkHash& DataHash,
		const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime);
}
