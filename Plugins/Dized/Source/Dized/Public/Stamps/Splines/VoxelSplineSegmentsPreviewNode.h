#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelPreviewDataNode.h"
#include "VoxelSplineSegmentsPreviewNode.generated.h"

// Hands an editor preview of a spline graph a spline made from its pins: one point per
// position, with the other buffers holding no value (fallbacks), one value (for every point) or
// one per point; "Types" holds interpolation-mode bytes (CIM_Linear 0 ... CIM_CurveAutoClamped 5).
// The preview's FSplineDataScope owns the curves and segments and its FSplineStamp points at
// them; the curves get no distance table, so the previewed spline has length 0. Fewer than two
// positions add nothing; mismatched buffer sizes raise the buffer-size error and add nothing.
USTRUCT()
struct DIZED_API FVoxelPreviewDataNode_SplinePreviewData : public FVoxelPreviewDataNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PositionsPin = DeclareInputPin(PositionsPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Positions"));
	FVoxelInputPinRef ArriveTangentsPin = DeclareInputPin(ArriveTangentsPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("ArriveTangents"));
	FVoxelInputPinRef LeaveTangentsPin = DeclareInputPin(LeaveTangentsPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("LeaveTangents"));
	FVoxelInputPinRef RotationsPin = DeclareInputPin(RotationsPin, FVoxelPinType::Make<FQuat>().GetBufferType(), TEXT("Rotations"));
	FVoxelInputPinRef ScalesPin = DeclareInputPin(ScalesPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Scales"));
	FVoxelInputPinRef TypesPin = DeclareInputPin(TypesPin, FVoxelPinType::Make<uint8>().GetBufferType(), TEXT("Types"));
	FVoxelInputPinRef ClosedLoopPin = DeclareInputPin(ClosedLoopPin, FVoxelPinType::Make<bool>(), TEXT("ClosedLoop"));
	FVoxelInputPinRef ReparamStepsPerSegmentPin = DeclareInputPin(ReparamStepsPerSegmentPin, FVoxelPinType::Make<int32>(), TEXT("ReparamStepsPerSegment"));

	void AddPreviewData(FVoxelGraphQuery& Query) const override;
};
