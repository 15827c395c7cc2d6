#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "VoxelSurfaceTypeBlendNodes.generated.h"

// Graph nodes that build blends from weighted surface types (or blends) and take them apart:
//
//     Blend <- MakeSurfaceTypeBlend(Type_0 = Rock, Weight_0 = 3, Type_1 = Grass, Weight_1 = 1)
//     Type_0, Weight_0, ... <- BreakSurfaceTypeBlend(Blend)   // heaviest first
//
// Each layer has a Type pin (a surface type buffer on Make, promotable to a blend buffer) and a
// Weight pin; NumLayerPins sets how many. Make skips layers whose weight is not above 0 (NaN
// included) and leaves an element empty when none is left; inputs whose sizes disagree raise
// the node's buffer-size error and set no output. Graphs saved with the node names
// "PackMaterial" and "UnpackMaterial" name these nodes.
struct FVoxelSurfaceTypeBlendLayerPins
{
	FVoxelInputPinRef TypePin;
	FVoxelInputPinRef WeightPin;
};
struct FVoxelSurfaceTypeBlendLayerOutputPins
{
	FVoxelOutputPinRef TypePin;
	FVoxelOutputPinRef WeightPin;
};

USTRUCT()
struct FVoxelNode_MakeSurfaceTypeBlend : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 NumLayerPins = 2;

	FVoxelOutputPinRef SurfaceTypeBlendPin = DeclareOutputPin(SurfaceTypeBlendPin, FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()).GetBufferType(), TEXT("SurfaceTypeBlend"));
	TArray<FVoxelSurfaceTypeBlendLayerPins> LayerPins;

	FVoxelNode_MakeSurfaceTypeBlend();

	// Rebuilds the layer pins for NumLayerPins, keeping each layer's Type pin type.
	void FixupLayerPins();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	virtual void PostSerialize() override;

	// One layer's inputs for MakeBlends: a surface type buffer or a blend buffer, and weights.
	struct FLayerInput
	{
		const FVoxelSurfaceTypeBuffer* Types = nullptr;
		const FVoxelSurfaceTypeBlendBuffer* Blends = nullptr;
		const FVoxelFloatBuffer* Weights = nullptr;
	};
	// False, leaving Out alone, when the sizes disagree.
	static bool MakeBlends(TConstArrayView<FLayerInput> Layers, FVoxelSurfaceTypeBlendBuffer& Out);
};

USTRUCT()
struct FVoxelNode_BreakSurfaceTypeBlend : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 NumLayerPins = 3;

	FVoxelInputPinRef SurfaceTypeBlendPin = DeclareInputPin(SurfaceTypeBlendPin, FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()).GetBufferType(), TEXT("SurfaceTypeBlend"));
	TArray<FVoxelSurfaceTypeBlendLayerOutputPins> LayerPins;

	FVoxelNode_BreakSurfaceTypeBlend();

	void FixupLayerPins();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	virtual void PostSerialize() override;

	// Layer j of every element, heaviest first: Types[j], Weights[j] (in [0, 1]); raw value 0 and
	// 0 past an element's layers.
	static void BreakBlends(const FVoxelSurfaceTypeBlendBuffer& Blends, TArray<FVoxelSurfaceTypeBuffer>& Types, TArray<FVoxelFloatBuffer>& Weights, int32 NumLayers);
};

// Graphs saved before the blend nodes got their names: "UnpackMaterial" loads as the break node,
// "PackMaterial" as the make node. Run once at start-up.
void RegisterVoxelUnpackMaterialRedirect();
void RegisterVoxelPackMaterialRedirect();
