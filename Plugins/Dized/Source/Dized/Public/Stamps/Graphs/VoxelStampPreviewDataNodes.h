#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "PinTypes/VoxelSeed.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelStampPreviewDataNodes.generated.h"

// What a height or volume stamp graph previewed on its own reads in place of a stamp: placed in
// the graph's editor graph, the node's inputs become the level of detail, the stamp seed, the
// blend settings and, for the nodes sampling previous stamps, the terrain below (its "Height" or
// "Distance", "SurfaceType" and metadata pins, read later at the sampling node's own positions):
//
//     EditorGraph: HeightPreviewData(BlendMode = Override, Height = 100 * Noise(Position))
//     Graph:       Height <- SamplePreviousHeightStamps(Position).Height + 10    // previews as the noise + 10
//
// Only previews call AddPreviewData; the records it adds live in the query's context. One
// evaluation thread, like the query.
USTRUCT()
struct FVoxelPreviewDataNode_BaseStampPreviewData : public FVoxelPreviewDataNode_BaseMetadata
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef LODPin = DeclareInputPin(LODPin, FVoxelPinType::Make<int32>(), TEXT("LOD"));
	FVoxelInputPinRef StampSeedPin = DeclareInputPin(StampSeedPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("StampSeed"));
	FVoxelInputPinRef SurfaceTypePin = DeclareInputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));

	// Adds FLOD and FStampSeed.
	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct FVoxelPreviewDataNode_HeightPreviewData : public FVoxelPreviewDataNode_BaseStampPreviewData
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef BlendModePin = DeclareInputPin(BlendModePin, FVoxelPinType::Make<EVoxelHeightBlendMode>(), TEXT("BlendMode"));
	FVoxelInputPinRef SmoothnessPin = DeclareInputPin(SmoothnessPin, FVoxelPinType::Make<float>(), TEXT("Smoothness"));
	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));

	// Also FHeightStamp and FHeightStampPreviewData.
	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct FVoxelPreviewDataNode_VolumePreviewData : public FVoxelPreviewDataNode_BaseStampPreviewData
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef BlendModePin = DeclareInputPin(BlendModePin, FVoxelPinType::Make<EVoxelVolumeBlendMode>(), TEXT("BlendMode"));
	FVoxelInputPinRef SmoothnessPin = DeclareInputPin(SmoothnessPin, FVoxelPinType::Make<float>(), TEXT("Smoothness"));
	FVoxelInputPinRef DistancePin = DeclareInputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));

	// Also FVolumeStamp and FVolumeStampPreviewData.
	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};
