/*
 * Holds the recursion limit for voxel graph functions, 16 unless the console variable changes it.
 */
#include "FunctionLibraries/VoxelFunctionRecursion.h"
#include "HAL/IConsoleManager.h"

int32 GVoxelMaxRecursionDepth = 16;

namespace
{
	FAutoConsoleVariableRef CVarVoxelMaxRecursionDepth(
		TEXT("voxel.graphs.MaxRecursionDepth"),
		GVoxelMaxRecursionDepth,
		TEXT("Max function recursion depth in voxel graph"));
}
