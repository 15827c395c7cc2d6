#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox2D.h"
#include "Tasks/VoxelFuture.h"
#include "Layers/VoxelStackLayer.h"
#include "Query/VoxelQueryBlueprintTypes.h"

class UWorld;
class UTextureRenderTarget2D;

// Bakes a rectangle of a height layer into a render target, one texel per sample, each channel
// a height, a metadata component or a constant. Checked on the game thread, sampled and packed on
// a worker, uploaded on the render thread:
//
//     FVoxelColorQuery Query;
//     Query.R = UVoxelQueryBlueprintLibrary::QueryHeight();
//     FVoxelRenderTargetExport::Export(World, Target, Layer, FVoxelBox2D(FVector2D(0), FVector2D(1000)), Query)
//         .Then(EVoxelTaskThread::GameThread, [](const TSharedRef<bool>& bUploaded) {...});
//
// Texel (x, y) samples Min + (Max - Min) / Size * (x, y), the lower corner of its texel. The future
// holds false after a reported error (no world, render target or layer, an empty zone, an override
// format the target's format does not imply, a format that is not packed), when the render target
// is gone before the upload, or when its size or format changed since the call; the render target
// is only held weakly meanwhile.
namespace FVoxelRenderTargetExport
{
	// Game thread.
	TVoxelFuture<bool> Export(
		UWorld* World,
		UTextureRenderTarget2D* RenderTarget,
		const FVoxelStackLayer& Layer,
		const FVoxelBox2D& ZoneToQuery,
		const FVoxelColorQuery& Query);

	// False for a zone whose bounds are not all finite, inverted, or all four zero.
	bool IsZoneValid(const FVoxelBox2D& Zone);
}
