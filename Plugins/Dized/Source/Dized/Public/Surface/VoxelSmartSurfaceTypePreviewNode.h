#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelSmartSurfaceTypePreviewNode.generated.h"

// Hands the editor preview of a smart surface graph what resolution would: the preview's
// distance, surface and metadata pins (FSmartSurfaceTypePreview), and vertex normals (FSmartSurface) from
// the gradient of "Distance" sampled NormalGranularity apart around each point. A constant
// distance gives zero normals; a distance of another size reports "Input size mismatch" and gives
// zero normals too.
USTRUCT()
struct FVoxelPreviewDataNode_SmartSurfaceTypePreviewData : public FVoxelPreviewDataNode_BaseMetadata
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef SurfaceTypePin = DeclareInputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));
	FVoxelInputPinRef DistancePin = DeclareInputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));
	FVoxelInputPinRef NormalGranularityPin = DeclareInputPin(NormalGranularityPin, FVoxelPinType::Make<float>(), TEXT("NormalGranularity"));

	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};
