/*
 * Logs a refused console command as a warning, with the reason.
 */
#include "Startup/VoxelConsoleCommands.h"

#include "Startup/VoxelCoreGlobals.h"

void FVoxelUtilities::LogConsoleCommandRefused(const TCHAR* Command, const FString& Reason)
{
	UE_LOG(LogVoxel, Warning, TEXT("%s: %s; nothing done"), Command, *Reason);
}
