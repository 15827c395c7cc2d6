#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelInterpolateNodes.generated.h"

// Easing between two values along a chosen curve, in float.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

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

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Interpolate : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Interpolate, InterpolationType, A, B, Alpha, Exp, Steps, ReturnValue)

	FVoxelInputPinRef InterpolationTypePin = DeclarePromotableInputPin<EVoxelInterpolationType>(InterpolationTypePin, InterpolationTypePinName);
	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelInputPinRef AlphaPin = DeclarePromotableInputPin<float>(AlphaPin, AlphaPinName);
	FVoxelInputPinRef ExpPin = DeclarePromotableInputPin<float>(ExpPin, ExpPinName);
	FVoxelInputPinRef StepsPin = DeclarePromotableInputPin<int32>(StepsPin, StepsPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Interpolate : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Interpolate, InterpolationType, A, B, Alpha, Exp, Steps, Result)

	FVoxelInputPinRef InterpolationTypePin = DeclarePromotableInputPin(InterpolationTypePin, InterpolationTypePinName, FVoxelPinType::Make<EVoxelInterpolationType>());
	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin(BPin, BPinName);
	FVoxelInputPinRef AlphaPin = DeclarePromotableInputPin(AlphaPin, AlphaPinName);
	FVoxelInputPinRef ExpPin = DeclarePromotableInputPin(ExpPin, ExpPinName, FVoxelPinType::Make<float>());
	FVoxelInputPinRef StepsPin = DeclarePromotableInputPin(StepsPin, StepsPinName, FVoxelPinType::Make<int32>());
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName);

	// One float compute node per component of Result; the curve, Exp and Steps feed them all.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
};
