#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelOutputNode.h"
#include "Nodes/VoxelPreviewDataNode.h"
#include "VoxelSculptGraphNodes.generated.h"

// The nodes of sculpt graphs. Every height sculpt graph ends in one OutputSculptHeight, every
// volume sculpt graph in one OutputSculptDistance: "Radius" is read once per evaluation (a tool
// sizes its edit and preview by it), "Height" or "Distance" once per queried point, in world
// units, on the scale of the previous values the graph receives. Unlinked pins give 0.
//
//     const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSculptDistance::StaticStruct(), Environment);
//     const FVoxelRuntimePinValue Distance = Evaluator.GetNode<FVoxelOutputNode_OutputSculptDistance>().DistancePin.GetSynchronous(Query);
//
// The preview-data nodes stand for the sculpt in a previewed graph: their inputs become the
// previous heights (and their validity) or distances that GetPreviousHeight and
// GetPreviousDistance read.
USTRUCT()
struct FVoxelOutputNode_OutputSculptHeight : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef RadiusPin = DeclareInputPin(RadiusPin, FVoxelPinType::Make<float>(), TEXT("Radius"));
	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
};

USTRUCT()
struct FVoxelOutputNode_OutputSculptDistance : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef RadiusPin = DeclareInputPin(RadiusPin, FVoxelPinType::Make<float>(), TEXT("Radius"));
	FVoxelInputPinRef DistancePin = DeclareInputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));
};

USTRUCT()
struct FVoxelPreviewDataNode_HeightSculptPreviewData : public FVoxelPreviewDataNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	FVoxelInputPinRef IsValidPin = DeclareInputPin(IsValidPin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("IsValid"));

	// Adds FHeightSculpt.
	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct FVoxelPreviewDataNode_VolumeSculptPreviewData : public FVoxelPreviewDataNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef DistancePin = DeclareInputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));

	// Adds FVolumeSculpt.
	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};
