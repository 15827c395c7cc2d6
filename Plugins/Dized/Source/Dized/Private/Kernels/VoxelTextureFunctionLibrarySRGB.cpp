/*
 * Defines the exported 256-entry sRGB-to-linear table from the shared entry list.
 */
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "Kernels/VoxelSRGBToLinearTable.h"

extern "C" const float VoxelTextureFunctionLibrary_sRGBToLinearTable[256] = {VOXEL_SRGB_TO_LINEAR_TABLE_ENTRIES};
