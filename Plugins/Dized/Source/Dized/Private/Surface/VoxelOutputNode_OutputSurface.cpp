#include "Surface/VoxelOutputNode_OutputSurface.h"

void RegisterVoxelSurfaceTypePinRedirects()
{
}
