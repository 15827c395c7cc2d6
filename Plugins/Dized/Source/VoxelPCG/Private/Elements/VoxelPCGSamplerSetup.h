#pragma once

// What the two voxel samplers set up alike before they sample: their pins, the bounds they sample
// in and the point data they write into.
//
//     const TOptional<FVoxelPCGSamplerSetup::FTarget> Target = FVoxelPCGSamplerSetup::Begin(Context, Layer, bUnbounded);
//     if (!Target) { return nullptr; }
//     // ... fill the output over Target->Bounds, writing into Target->PointData ...
//
// Game thread.

#include "CoreMinimal.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"

struct FPCGContext;
struct FPCGPinProperties;
class UPCGComponent;
class UPCGPointData;

namespace FVoxelPCGSamplerSetup
{
	// "Bounding Shape" (one spatial data: the shape to sample in) and "Dependency" (any data, only
	// for ordering).
	TArray<FPCGPinProperties> InputPins();

	struct FTarget
	{
		UPCGComponent* Component = nullptr;
		FVoxelBox Bounds;
		UPCGPointData* PointData = nullptr;
	};

	// The component, the bounds and a new point data output on the default pin. The bounds are the
	// bounding shape's cut by the component actor's, or those alone without a shape; with
	// bUnbounded and nothing on the shape pin, the unbounded box. Unset, with nothing output,
	// without a component, for an unset layer ("Invalid layer"), or for bounds that are not finite,
	// ordered and other than all zero.
	TOptional<FTarget> Begin(FPCGContext& Context, const FVoxelStackLayer& Layer, bool bUnbounded);
}
