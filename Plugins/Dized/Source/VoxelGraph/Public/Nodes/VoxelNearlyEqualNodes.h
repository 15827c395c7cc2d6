#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNearlyEqualNodes.generated.h"

// Equality within a tolerance: |A - B| <= ErrorTolerance, false where any operand is NaN. The
// template node compares numbers, vectors and colours component by component and answers one
// Bool, true when every component is near:
//
//     FVoxelTemplateNode_NearlyEqual (A, B Vector buffers, ErrorTolerance a Float)
//         -> three FVoxelComputeNode_NearlyEqual_Float, joined as c0 AND (c1 AND c2)
//
// The precision follows the operands: one double-based operand makes every comparison Double,
// otherwise the operands are converted to Float (integers included).

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NearlyEqual_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NearlyEqual_Float, A, B, ErrorTolerance, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelInputPinRef ErrorTolerancePin = DeclarePromotableInputPin<float>(ErrorTolerancePin, ErrorTolerancePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NearlyEqual_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NearlyEqual_Double, A, B, ErrorTolerance, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<double>(BPin, BPinName);
	FVoxelInputPinRef ErrorTolerancePin = DeclarePromotableInputPin<double>(ErrorTolerancePin, ErrorTolerancePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_NearlyEqual : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_NearlyEqual, A, B, ErrorTolerance, Result)

	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin(BPin, BPinName);
	FVoxelInputPinRef ErrorTolerancePin = DeclarePromotableInputPin(ErrorTolerancePin, ErrorTolerancePinName);
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName, FVoxelPinType::Make<bool>());

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
};
