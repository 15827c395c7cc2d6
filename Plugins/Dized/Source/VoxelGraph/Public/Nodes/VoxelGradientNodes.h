#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelGradientNodes.generated.h"

// Gradients of a value by central differences of the position: Value (and Normalize) are
// computed again in a copy of the query whose positions are replaced by two samples per axis,
// Granularity apart, so the graph upstream of Value runs once more over 4 (2D) or 6 (3D) times
// the positions. A Value that does not follow the positions gives one zero gradient.
//
// The 2D node reads the 2D positions, or X and Y of the 3D ones; the 3D node needs 3D
// positions. A query without them reports "{0}: Cannot query 2D positions here" ("3D") and
// leaves Gradient empty.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_GetGradient2D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_GetGradient2D, Value, Granularity, Normalize, Gradient)

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), ValuePinName);
	FVoxelInputPinRef GranularityPin = DeclareInputPin(GranularityPin, FVoxelPinType::Make<float>(), GranularityPinName);
	FVoxelInputPinRef NormalizePin = DeclareInputPin(NormalizePin, FVoxelPinType::Make<bool>(), NormalizePinName);
	FVoxelOutputPinRef GradientPin = DeclareOutputPin(GradientPin, FVoxelPinType::Make<FVector2D>().GetBufferType(), GradientPinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_GetGradient3D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_GetGradient3D, Value, Granularity, Normalize, Gradient)

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), ValuePinName);
	FVoxelInputPinRef GranularityPin = DeclareInputPin(GranularityPin, FVoxelPinType::Make<float>(), GranularityPinName);
	FVoxelInputPinRef NormalizePin = DeclareInputPin(NormalizePin, FVoxelPinType::Make<bool>(), NormalizePinName);
	FVoxelOutputPinRef GradientPin = DeclareOutputPin(GradientPin, FVoxelPinType::Make<FVector>().GetBufferType(), GradientPinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
