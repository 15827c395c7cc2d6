#pragma once

#include "CoreMinimal.h"
#include "Layers/VoxelStackLayer.h"

class FVoxelLayers;
struct FVoxelStampRuntime;

// What each stamp applied at one position did to it, in application order (the layers below
// first). Values read as vertical signed distances, positive above the surface: a volume stamp's
// distance, or Z minus a height stamp's height.
//
//     for (const FVoxelStampTraceRecord& Record : QueryStampsAtPosition(*Layers, Layer, Position, 0)) {...}
//
// Evaluates synchronously on the calling thread (any thread); records no dependency.
struct FVoxelStampTraceRecord
{
	FVoxelWeakStackLayer WeakStackLayer;
	TSharedPtr<const FVoxelStampRuntime> StampRuntime;
	// The all-ones NaN before the first stamp.
	float ValueBefore = 0.f;
	float ValueAfter = 0.f;
};

TArray<FVoxelStampTraceRecord> QueryStampsAtPosition(const FVoxelLayers& Layers, const FVoxelWeakStackLayer& Layer, const FVector& Position, int32 LOD);
