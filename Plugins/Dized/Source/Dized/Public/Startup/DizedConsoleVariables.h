#pragma once

#include "CoreMinimal.h"

#include <atomic>

// The module's console variables, each bound to the global that holds its value: the default until
// the console changes it (on the game thread); read from any thread.
//
//     if (GVoxelStampShowTree.load(std::memory_order_relaxed)) {...}   // "voxel.stamp.ShowTree"
extern std::atomic<bool> GVoxelCollisionShowInvokers;              // "voxel.collision.ShowInvokers"
extern std::atomic<float> GVoxelCollisionBakerSkipTolerance;       // "voxel.CollisionBaker.SkipTolerance"
extern std::atomic<bool> GVoxelCollisionBakerShowProcessedChunks;  // "voxel.CollisionBaker.ShowProcessedChunks"
extern std::atomic<bool> GVoxelStampEnableValidation;              // "voxel.stamp.EnableValidation"
extern std::atomic<bool> GVoxelStampShowTree;                      // "voxel.stamp.ShowTree"
extern std::atomic<bool> GVoxelShowStampBounds;                    // "voxel.ShowStampBounds"
extern std::atomic<bool> GVoxelStampShowSelectedBounds;            // "voxel.stamp.ShowSelectedBounds"
extern std::atomic<bool> GVoxelShowAllQueries;                     // "voxel.ShowAllQueries"
extern std::atomic<float> GVoxelShowAllQueriesMaxTimeInNanoseconds; // "voxel.ShowAllQueries.MaxTimeInNanoseconds"
extern std::atomic<bool> GVoxelRenderShowBoundsToGenerate;         // "voxel.render.ShowBoundsToGenerate"
extern std::atomic<bool> GVoxelRenderShowInvalidatedChunks;        // "voxel.render.ShowInvalidatedChunks"
extern std::atomic<float> GVoxelRenderMinQualityDividerWhenEmpty;  // "voxel.render.MinQualityDividerWhenEmpty"
extern std::atomic<bool> GVoxelDisableEditorPreview;               // "voxel.DisableEditorPreview"
extern std::atomic<bool> GVoxelOnlyRenderInBeginPlay;              // "voxel.OnlyRenderInBeginPlay"
extern std::atomic<bool> GVoxelShowInvalidations;                  // "voxel.ShowInvalidations"
extern std::atomic<int32> GVoxelRenderMaxRenderChunks;             // "voxel.render.MaxRenderChunks"
extern std::atomic<int32> GVoxelRenderMaxChunksToProcessPerPass;   // "voxel.render.MaxChunksToProcessPerPass"
extern std::atomic<int32> GVoxelNetworkMaxTotalReassemblyBytes;    // "voxel.network.MaxTotalReassemblyBytes"
extern std::atomic<int32> GVoxelNetworkMaxQueuedMessageBytes;      // "voxel.network.MaxQueuedMessageBytes"
