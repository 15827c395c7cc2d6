#pragma once

#include "CoreMinimal.h"

#include <atomic>

class UVoxelLayer;
class UVoxelLayerStack;
class UWorld;

// The runtime's diagnostics: console variables that observe and debug states, the console
// command "DumpVoxelValues" (which logs why when it refuses its arguments), the hooks run on
// refresh-all and before each new state, and the periodic status dump (every 10th frame while
// "voxel.DumpStatus" is on). Variables are read on any thread, changed on the game thread.
//
//     if (GVoxelDumpStatus.load(std::memory_order_relaxed)) {...}   // "voxel.DumpStatus"
//
// Toggling "voxel.DisableMaxDistance" fires refresh-all once per change (on the console's
// change notification); refresh-all destroys and recreates the runtime of every voxel world
// actor in a world.
extern std::atomic<bool> GVoxelDisableMaxDistance; // "voxel.DisableMaxDistance"
extern std::atomic<bool> GVoxelTraceRegion;        // "voxel.TraceRegion"
extern std::atomic<bool> GVoxelHideTaskCount;      // "voxel.HideTaskCount"
extern std::atomic<bool> GVoxelShowLatency;        // "voxel.ShowLatency"
extern std::atomic<bool> GVoxelLogStateTime;       // "voxel.LogStateTime"
extern std::atomic<bool> GVoxelDumpStatus;         // "voxel.DumpStatus"

// What "DumpVoxelValues" asks for.
struct FVoxelDumpVoxelValuesRequest
{
	UVoxelLayerStack* Stack = nullptr;
	UVoxelLayer* Layer = nullptr;
	FVector Position = FVector::ZeroVector;
};

namespace DizedDiagnostics
{
	// Exactly five arguments: a stack path, a layer path and a position written as "X=", "Y=" and
	// "Z=" values over the last three; unset unless both load and all three values parse, and then
	// OutReason says which argument was refused.
	TOptional<FVoxelDumpVoxelValuesRequest> ParseDumpVoxelValues(const TArray<FString>& Args, FString& OutReason);

	// What "DumpVoxelValues" logs: a line naming the request, then one per stamp applied at the
	// position (at LOD 0, layers below first), its kind and the distance before and after it.
	// Game thread.
	TArray<FString> DumpStamps(UWorld& World, const FVoxelDumpVoxelValuesRequest& Request);
}
