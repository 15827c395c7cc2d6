#pragma once

#include "CoreMinimal.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "VoxelSplineStampOutputNodes.generated.h"

// The output nodes of height and volume spline graphs: the graph stamps' outputs with "MaxWidth"
// in place of "Bounds". A spline stamp's bounds are its segments' boxes widened by "MaxWidth"
// (and, for heights, moved by "HeightRange"), so the graph never names a box:
//
//     const FVoxelOutputNode_OutputHeightSpline& Output = Evaluator.GetNode<FVoxelOutputNode_OutputHeightSpline>();
//     const float MaxWidth = Output.MaxWidthPin.GetSynchronous(Query).Get<float>();

USTRUCT()
struct FVoxelOutputNode_OutputHeightSpline : public FVoxelOutputNode_OutputHeightBase
{
	GENERATED_VOXEL_NODE_BODY()

	// How far from the spline, in the spline's space, the stamp reaches on X and Y.
	FVoxelInputPinRef MaxWidthPin = DeclareInputPin(MaxWidthPin, FVoxelPinType::Make<float>(), TEXT("MaxWidth"));
};

USTRUCT()
struct FVoxelOutputNode_OutputVolumeSpline : public FVoxelOutputNode_OutputVolumeBase
{
	GENERATED_VOXEL_NODE_BODY()

	// How far from the spline the stamp reaches on every axis.
	FVoxelInputPinRef MaxWidthPin = DeclareInputPin(MaxWidthPin, FVoxelPinType::Make<float>(), TEXT("MaxWidth"));
};
