#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelNode_HeightSplitter.generated.h"

// Splits a height into layer weights; its layer pins come from NumLayerPins.
//
// Boundary i has the inputs Height_i and Falloff_i; output Strength_k is the strength of layer k
// (Strength_0 below the first boundary, Strength_N above the last), each ramping smoothly over
// boundary height +- falloff. NumLayerPins below 1 leaves the node with Height and Strength_0
// only, computing nothing; above GVoxelMaxGeneratedPins only that many boundaries get pins (the
// compiler reports it). Each output takes the element count of the inputs its layer reads; a
// mismatch reports "{0}: Inputs have different buffer sizes" and leaves that output and the
// later ones empty.

// The two inputs of one boundary.
struct FVoxelHeightSplitterBoundaryPins
{
	FVoxelInputPinRef HeightPin;
	FVoxelInputPinRef FalloffPin;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_HeightSplitter : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	// Made by FixupLayerPins, bound by Initialize.
	TArray<FVoxelHeightSplitterBoundaryPins> BoundaryPins;
	TArray<FVoxelOutputPinRef> StrengthPins;

	UPROPERTY()
	int32 NumLayerPins = 1;

	FVoxelNode_HeightSplitter();

	// Rebuilds the boundary inputs and strength outputs from NumLayerPins.
	void FixupLayerPins();

	virtual void PostSerialize() override;
	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
