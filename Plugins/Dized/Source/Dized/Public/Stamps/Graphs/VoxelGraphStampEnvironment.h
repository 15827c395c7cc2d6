#pragma once

#include "CoreMinimal.h"
#include "Runtime/VoxelGraphEnvironment.h"

class FVoxelDependencyCollector;
class IVoxelParameterOverridesOwner;
struct FVoxelHeightStamp;
struct FVoxelVolumeStamp;
struct FVoxelStampRuntime;

// The evaluation environment of a stamp that runs a graph (graph and spline stamps): the owner's
// graph compiled with the owner's parameter overrides, placed at the runtime's transform, with
// the stamp's blending (FHeightStamp or FVolumeStamp) and seed (FStampSeed) given to every query:
//
//     const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateHeightStampEnvironment(Stamp, Stamp, *this, DependencyCollector);
//     if (!Environment) { return false; }   // no graph
//
// Owner is the stamp's parameter-overrides side (usually the stamp itself). Compiling records the
// graph hierarchy in DependencyCollector. Game thread, from a runtime's Initialize.
TSharedPtr<FVoxelGraphEnvironment> CreateHeightStampEnvironment(const FVoxelHeightStamp& Stamp, IVoxelParameterOverridesOwner& Owner, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector);
TSharedPtr<FVoxelGraphEnvironment> CreateVolumeStampEnvironment(const FVoxelVolumeStamp& Stamp, IVoxelParameterOverridesOwner& Owner, const FVoxelStampRuntime& Runtime, FVoxelDependencyCollector& DependencyCollector);
