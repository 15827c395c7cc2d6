#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelOutputNode.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelOutputNode_OutputSurface.generated.h"

// The output of a smart surface graph: the surface-type blend at each point. Like every output
// node it computes nothing itself; the holder of the compiled graph asks for its input:
//
//     const FVoxelOutputNode_OutputSurface& Output = Evaluator.GetNode<FVoxelOutputNode_OutputSurface>();
//     const FVoxelRuntimePinValue Blends = Output.SurfaceTypePin.GetSynchronous(Query);
//
// Left unlinked, the pin gives an empty blend, so the smart layers using the graph vanish.
USTRUCT()
struct FVoxelOutputNode_OutputSurface : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef SurfaceTypePin = DeclareInputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));
};

// Start-up: older graphs named the terrain output nodes' surface pin "Material" or "Surface".
void RegisterVoxelSurfaceTypePinRedirects();
