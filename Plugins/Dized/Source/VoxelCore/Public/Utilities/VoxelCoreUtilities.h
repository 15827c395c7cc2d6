#pragma once

// Small process-wide helpers of the voxel modules: the plug-in, the dev-workflow switch, refresh-all,
// stack traces for diagnostics. Any thread unless a function says otherwise.

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"

class IPlugin;

namespace FVoxelUtilities
{
	// The voxel plug-in ("Dized", else "VoxelCore"), looked up once and cached for as long as the plug-in manager keeps it.
	TSharedPtr<IPlugin> GetPlugin();

	// Whether the command line holds "VoxelDevWorkflow"; read once.
	bool IsDevWorkflow();

	// Broadcasts GVoxelOnRefreshAll.
	void BroadcastRefreshAll();

	// Up to 128 return addresses of the calling thread's stack, the innermost NumFramesToSkip left out.
	TArray<void*> GetStackFrames(int32 NumFramesToSkip);

	// One "%p: symbol" line per frame; stops at the C runtime's entry frame.
	TArray<FString> GetStackTraceText(TConstArrayView<void*> Frames);
}
