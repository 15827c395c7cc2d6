/*
 * Registers redirects that lead the former Material and Surface pins of the output nodes to
 * SurfaceType.
 */
#include "Surface/VoxelOutputNode_OutputSurface.h"

#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"

namespace
{
	// Pin redirects name pins as the editor shows them, without the member's "Pin" suffix.
	FName StripPinSuffix(const TCHAR* Name)
	{
		FString String(Name);
		// Only a trailing match is cut: "SurfaceTypePin" would become "SurfaceType", while
		// "Material" stays as it is.
		String.RemoveFromEnd(TEXT("Pin"), ESearchCase::CaseSensitive);
		return FName(*String);
	}
}

void RegisterVoxelSurfaceTypePinRedirects()
{
	const UStruct* const Nodes[] =
	{
		FVoxelOutputNode_OutputHeight::StaticStruct(),
		FVoxelOutputNode_OutputVolume::StaticStruct(),
		FVoxelOutputNode_OutputHeightSpline::StaticStruct(),
		FVoxelOutputNode_OutputVolumeSpline::StaticStruct(),
		FVoxelOutputNode_OutputSurface::StaticStruct(),
	};
	for (const TCHAR* OldName : {TEXT("Material"), TEXT("Surface")})
	{
		for (const UStruct* Node : Nodes)
		{
			// Two old names on five nodes make ten redirects, each tied to its node struct so that
			// equally named pins elsewhere are untouched.
			GVoxelFunctionRedirects->AddPinRedirect({Node, StripPinSuffix(OldName), StripPinSuffix(TEXT("SurfaceType"))});
		}
	}
}
