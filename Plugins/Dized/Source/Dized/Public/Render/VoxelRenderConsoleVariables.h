#pragma once

#include "CoreMinimal.h"

#include <atomic>

// The console variables of the chunk components' drawing. Setting one to a new value marks every
// live voxel mesh and Nanite component's render state dirty, so the change shows on the next frame.
// The render pass's own variables ("voxel.render.ShowInvalidatedChunks", the chunk limits) are in
// Startup/DizedConsoleVariables.h.
//
//     if (GVoxelRenderShowMeshSections.load(std::memory_order_relaxed)) {...}
extern std::atomic<bool> GVoxelRenderShowMeshSections;         // "voxel.render.ShowMeshSections"
extern std::atomic<bool> GVoxelRenderAllowOcclusion;           // "voxel.render.AllowOcclusion"
extern std::atomic<bool> GVoxelRenderDisableRaytracing;        // "voxel.render.DisableRaytracing"
extern std::atomic<bool> GVoxelRenderShowRaytracedMeshes;      // "voxel.render.ShowRaytracedMeshes"
extern std::atomic<bool> GVoxelRenderShowDistanceFieldMeshes;  // "voxel.render.ShowDistanceFieldMeshes"
