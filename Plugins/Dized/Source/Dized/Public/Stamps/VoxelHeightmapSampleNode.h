#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "Stamps/VoxelHeightmap.h"
#include "VoxelHeightmapSampleNode.generated.h"

// Samples a heightmap inside any graph: its heights at "Position" (NaN off the sampled interior
// of the grid) and, per metadata output, the weights of the weight maps bound to that channel:
//
//     Height <- SampleHeightmap(Heightmap, Position.XY, UseBicubic).Height
//
// Without a heightmap the node reports "{0}: heightmap is not assigned" and leaves its outputs
// unset. The "SurfaceType" output is not declared yet: graphs have no surface-type blend buffer.
USTRUCT()
struct FVoxelNode_SampleHeightmap : public FVoxelNode_MetadataPinsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef HeightmapPin = DeclareInputPin(HeightmapPin, FVoxelPinType::Make<FVoxelHeightmapRef>(), TEXT("Heightmap"));
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector2D>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef UseBicubicPin = DeclareInputPin(UseBicubicPin, FVoxelPinType::Make<bool>(), TEXT("UseBicubic"));
	FVoxelOutputPinRef HeightPin = DeclareOutputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));

	void Compute(FVoxelGraphQuery& Query) const override;

private:
	void Evaluate(FVoxelGraphQuery& Query) const;
};
