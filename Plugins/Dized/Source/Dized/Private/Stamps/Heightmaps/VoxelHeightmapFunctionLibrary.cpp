#include "Stamps/Heightmaps/VoxelHeightmapFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"

// One body, reached by the reflected call on the library object and by the native implementation
// on the call context.
namespace VoxelHeightmapFunctions
{
	FIntPoint GetHeightmapSize(const FVoxelFunctionCallBase& Caller, const FVoxelHeightmapRef& Heightmap)
	{
		if (!Heightmap.HeightData)
		{
			Caller.RaiseError(TEXT("{0}: Heightmap is null"));
			return FIntPoint(0, 0);
		}
		return FIntPoint(Heightmap.HeightData->SizeX, Heightmap.HeightData->SizeY);
	}
}

FIntPoint UVoxelHeightmapFunctionLibrary::GetHeightmapSize(const FVoxelHeightmapRef& Heightmap) const
{
	return VoxelHeightmapFunctions::GetHeightmapSize(*this, Heightmap);
}

static const FVoxelNativeFunctionRegistration GVoxelHeightmapRegistration_GetHeightmapSize(&UVoxelHeightmapFunctionLibrary::StaticClass, TEXT("GetHeightmapSize"), &FVoxelFunctionCallArguments::CallBody<&VoxelHeightmapFunctions::GetHeightmapSize>);
