#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// What a console command of the voxel modules does with arguments it cannot use: nothing, and it
// says so in one warning line naming the command and the reason, so that a typing mistake at the
// console or in -ExecCmds= never passes for a command that ran.
//
//     if (!FVoxelWorkerThreads::ParseWorkerCount(Args[0], NumWorkers))
//     {
//         FVoxelUtilities::LogConsoleCommandRefused(TEXT("voxel.SetNumWorkerThreads"), TEXT("\"abc\" is not a whole number of worker threads"));
//         return;   // logs: voxel.SetNumWorkerThreads: "abc" is not a whole number of worker threads; nothing done
//     }
namespace FVoxelUtilities
{
	void LogConsoleCommandRefused(const TCHAR* Command, const FString& Reason);
}
