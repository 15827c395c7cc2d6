/*
 * Defines the settings shared by the volume sculpt code and binds two of them by reference to
 * console variables, so a value typed in the console lands directly in the global that other code
 * reads.
 */
#include "Sculpt/Volume/VoxelVolumeSculptRegistrations.h"
#include "HAL/IConsoleManager.h"

bool GVoxelVolumeShowSculptBounds = false;
float GVoxelVolumeSculptOldBulkDataDuration = 60.f;
const FName GVoxelVolumeSculptPreviousChunkName(TEXT("FVoxelVolumeSculptPreviousChunk"));

namespace
{
	FAutoConsoleVariableRef CVarVolumeShowSculptBounds(
		TEXT("voxel.volume.ShowSculptBounds"),
		GVoxelVolumeShowSculptBounds,
		TEXT("Show bounds being sculpted"));

	FAutoConsoleVariableRef CVarVolumeSculptOldBulkDataDuration(
		TEXT("voxel.volume.sculpt.OldBulkDataDuration"),
		GVoxelVolumeSculptOldBulkDataDuration,
		TEXT("How long to keep old bulk datas around (in seconds)"));
}
