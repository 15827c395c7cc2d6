#pragma once

// The console variables and names of the volume sculpt code, registered at start-up and read
// where used (no lock: a bool and a float the console manager writes on the game thread).

#include "CoreMinimal.h"

// "voxel.volume.ShowSculptBounds": draw the box every volume edit works on.
extern bool GVoxelVolumeShowSculptBounds;
// "voxel.volume.sculpt.OldBulkDataDuration": seconds a server keeps a replaced volume root.
extern float GVoxelVolumeSculptOldBulkDataDuration;
// The owner name of the dependency collector of a previous-distance chunk.
extern const FName GVoxelVolumeSculptPreviousChunkName;
