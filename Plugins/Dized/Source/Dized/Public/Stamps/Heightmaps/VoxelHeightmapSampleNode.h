#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "Stamps/Heightmaps/VoxelHeightmap.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelHeightmapSampleNode.generated.h"

// Samples a heightmap inside any graph: its heights at "Position" (NaN off the sampled interior
// of the grid), the surface types its weight maps paint and, per metadata output, the weights of
// the weight maps bound to that channel:
//
//     Height <- SampleHeightmap(Heightmap, Position.XY, UseBicubic).Height
//
// Only the outputs a graph reads are computed: no weight map is sampled when neither "SurfaceType"
// nor a metadata output is read. Without a heightmap the node reports "{0}: heightmap is not
// assigned" and leaves its outputs unset.
USTRUCT()
struct FVoxelNode_SampleHeightmap : public FVoxelNode_MetadataPinsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef HeightmapPin = DeclareInputPin(HeightmapPin, FVoxelPinType::Make<FVoxelHeightmapRef>(), TEXT("Heightmap"));
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector2D>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef UseBicubicPin = DeclareInputPin(UseBicubicPin, FVoxelPinType::Make<bool>(), TEXT("UseBicubic"));
	FVoxelOutputPinRef HeightPin = DeclareOutputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	FVoxelOutputPinRef SurfaceTypePin = DeclareOutputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));

	void Compute(FVoxelGraphQuery& Query) const override;

private:
	void Evaluate(FVoxelGraphQuery& Query) const;
};
