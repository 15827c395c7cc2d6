#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGApplyNodes.generated.h"

// Point nodes that move, turn or resize every point of a set by an amount the graph computes per
// point: the amount is evaluated once, for all of In's points, in a query bound to In.
//
//     In -> ApplyTranslation(Translation (0, 0, 50)) -> Out    // Position + Translation
//     In -> ApplyRotation(Rotation) -> Out                     // Rotation * Rotation input: turns in the point frame
//     In -> ApplyScale(Scale (2, 2, 2)) -> Out                 // Scale × Scale input, or the input without one
//
// Out differs from In in that one attribute and shares every other buffer; In is never changed.
// An empty In gives an empty Out without evaluating the amount; an amount of another size is
// reported. Nothing is locked; every step runs on the evaluating thread.

USTRUCT()
struct VOXELPCG_API FVoxelNode_ApplyTranslation : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef TranslationPin = DeclareInputPin(TranslationPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Translation"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELPCG_API FVoxelNode_ApplyRotation : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef RotationPin = DeclareInputPin(RotationPin, FVoxelPinType::Make<FQuat>().GetBufferType(), TEXT("Rotation"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELPCG_API FVoxelNode_ApplyScale : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef ScalePin = DeclareInputPin(ScalePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Scale"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
