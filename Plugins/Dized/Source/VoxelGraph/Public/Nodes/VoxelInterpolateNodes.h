#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelInterpolateNodes.generated.h"

// Easing between two values along a chosen curve.

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Interpolate : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Interpolate, InterpolationType, A, B, Alpha, Exp, Steps, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Interpolate : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Interpolate, InterpolationType, A, B, Alpha, Exp, Steps, Result)
};

// The easing curve of the interpolation nodes. Stored values are the enumerator values: append only.
UENUM()
enum class EVoxelInterpolationType : uint8
{
	Linear,
	SmoothStep,
	Step,
	SinusoidalIn,
	SinusoidalOut,
	SinusoidalInOut,
	EaseIn,
	EaseOut,
	EaseInOut,
	ExpoIn,
	ExpoOut,
	ExpoInOut,
	CircularIn,
	CircularOut,
	CircularInOut,
};
