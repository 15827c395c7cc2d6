#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"

// Work that voxel modules register at static initialisation and that must wait until the engine's
// plug-ins are loaded. Only phase 0 ever runs: once, at the end of the "PostDefault" loading
// phase, highest priority first. Registrations for phases 1 and 2, and any made after phase 0
// ran, are kept and never run.
class FVoxelStartupFunctions
{
public:
	// Phase 0 or 1; any other value means 2.
	static void Add(int32 Phase, int32 Priority, TFunction<void()> Function);

	// Runs phase 0 now unless it already ran; the loading-phase listener calls it.
	static void RunPhase0();

	static bool HasPhase0Run();

	// Registrations waiting in a phase (phase 0 is empty once it ran).
	static int32 GetNumPending(int32 Phase);
};

// Registers a phase-0 start-up function from a static initialiser.
struct FVoxelStartupFunctionRegistrant
{
	FVoxelStartupFunctionRegistrant(int32 Priority, TFunction<void()> Function)
	{
		FVoxelStartupFunctions::Add(0, Priority, MoveTemp(Function));
	}
};

#define VOXEL_RUN_ON_STARTUP_IMPL(Name, Priority) \
	static void VoxelStartup_##Name(); \
	static FVoxelStartupFunctionRegistrant GVoxelStartupRegistrant_##Name(Priority, &VoxelStartup_##Name); \
	static void VoxelStartup_##Name()

// VOXEL_RUN_ON_STARTUP_GAME(Name) { ... }: a phase-0 start-up function of priority 0.
#define VOXEL_RUN_ON_STARTUP_GAME(Name) VOXEL_RUN_ON_STARTUP_IMPL(Name, 0)
// The same for what must run before every other start-up function (priority 999).
#define VOXEL_RUN_ON_STARTUP_GAME_FIRST(Name) VOXEL_RUN_ON_STARTUP_IMPL(Name, 999)
