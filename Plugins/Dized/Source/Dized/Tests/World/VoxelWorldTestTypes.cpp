/*
 * Storage for the probe's shared hook, its mutex and the load counter.
 */
#include "World/VoxelWorldTestTypes.h"

FVoxelWorldTestProbeSubsystem::FHook FVoxelWorldTestProbeSubsystem::ComputeHook;
std::mutex FVoxelWorldTestProbeSubsystem::HookMutex;
std::atomic<int32> FVoxelWorldTestProbeSubsystem::NumLoadedFromPrevious{0};
