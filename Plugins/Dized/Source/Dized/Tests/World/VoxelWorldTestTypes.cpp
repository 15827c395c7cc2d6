#include "World/VoxelWorldTestTypes.h"

FVoxelWorldTestProbeSubsystem::FHook FVoxelWorldTestProbeSubsystem::ComputeHook;
std::atomic<int32> FVoxelWorldTestProbeSubsystem::NumLoadedFromPrevious{0};
