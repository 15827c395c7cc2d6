#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "UObject/Stack.h"

// The reflected entry points of library functions that are declared (the compiler makes nodes
// from their parameters) but whose bodies come with their libraries: a call consumes its frame
// and leaves the results as the caller made them.
#define VOXEL_DECLARED_LIBRARY_FUNCTION(Class, Name) \
	DEFINE_FUNCTION(Class::exec##Name) \
	{ \
		P_FINISH; \
	}

VOXEL_DECLARED_LIBRARY_FUNCTION(UVoxelPositionFunctionLibrary, GetPosition2D)
VOXEL_DECLARED_LIBRARY_FUNCTION(UVoxelPositionFunctionLibrary, GetPosition3D)
VOXEL_DECLARED_LIBRARY_FUNCTION(UVoxelPositionFunctionLibrary, GetPosition2D_Double)
VOXEL_DECLARED_LIBRARY_FUNCTION(UVoxelPositionFunctionLibrary, GetPosition3D_Double)

#undef VOXEL_DECLARED_LIBRARY_FUNCTION
