/*
 * Logs refused client sculpt edits, with a warning the first time each reason occurs and Verbose
 * for its repeats, which keeps repeated refusals from filling the log.
 */
#include "Sculpt/VoxelSculptPeerEdits.h"
#include "Startup/VoxelCoreGlobals.h"

void FVoxelSculptPeerEditLog::Report(const EVoxelSculptPeerEditRefusal Refusal, const TCHAR* Kind, const FString& Why)
{
	// One bit per reason: value 3 gives mask 8. Values must stay below 8 to fit the byte.
	const uint8 Bit = uint8(1u << uint32(Refusal));
	if (Warned & Bit)
	{
		UE_LOG(LogVoxel, Verbose, TEXT("Refused a %s sculpt edit from a client: %s"), Kind, *Why);
		return;
	}
	Warned |= Bit;
	UE_LOG(LogVoxel, Warning, TEXT("Refused a %s sculpt edit from a client: %s"), Kind, *Why);
}
