#include "Startup/VoxelStartupFunctions.h"

#include "Collision/VoxelCollisionBaker.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/Sampling/VoxelSampleStampNodes.h"
#include "Stamps/Graphs/VoxelStampFunctionLibrary.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlendNodes.h"
#include "UObject/UObjectIterator.h"

// The start-up work of the module's subsystems, registered here in the order it runs (one file,
// so static initialisation keeps the order); each body calls into the code it belongs to.
namespace
{
	// Collision: a refresh-all cancels and drops every collision bake.
	const FVoxelStartupFunctionRegistrant GCollisionRefreshAll(0, []
	{
		GVoxelOnRefreshAll.AddLambda([] { AVoxelCollisionBaker::DropAllStates(); });
	});
	// Stamps: "SampleHeightStamp" and "SampleVolumeStamp" of older graphs to their sampling nodes.
	const FVoxelStartupFunctionRegistrant GSampleStampRedirects(0, [] { RegisterVoxelSampleStampRedirects(); });
	// Stamps: older names of the stamp function library's functions.
	const FVoxelStartupFunctionRegistrant GStampFunctionRedirects(0, [] { RegisterVoxelStampFunctionRedirects(); });
	// Surface types: "UnpackMaterial" to the break-surface-type-blend node.
	const FVoxelStartupFunctionRegistrant GUnpackMaterialRedirect(0, [] { RegisterVoxelUnpackMaterialRedirect(); });
	// Surface types: "PackMaterial" to the make-surface-type-blend node.
	const FVoxelStartupFunctionRegistrant GPackMaterialRedirect(0, [] { RegisterVoxelPackMaterialRedirect(); });
	// Surface types: adds the surface-type handler to the refresh-all event.
	const FVoxelStartupFunctionRegistrant GSurfaceTypeRefreshAll(0, []
	{
		GVoxelOnRefreshAll.AddLambda([] { RefreshSmartSurfaceTypes(); });
	});
	// Surface types: the output nodes' old pins "Material" and "Surface" to "SurfaceType".
	const FVoxelStartupFunctionRegistrant GSurfaceTypePinRedirects(0, [] { RegisterVoxelSurfaceTypePinRedirects(); });
	// Stamps: adds the instanced stamps' handler to the refresh-all event.
	const FVoxelStartupFunctionRegistrant GInstancedStampRefreshAll(0, []
	{
		GVoxelOnRefreshAll.AddLambda([]
		{
			for (TObjectIterator<UVoxelInstancedStampComponent> It; It; ++It)
			{
				if (It->GetWorld())
				{
					It->UpdateAllStamps();
				}
			}
		});
	});
}
