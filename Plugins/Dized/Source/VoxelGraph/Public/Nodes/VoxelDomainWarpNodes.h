/*
 * Declares the two graph nodes that warp a position, one for planar and one for spatial
 * coordinates. Both take the same eight inputs and differ in the vector type of Position and
 * Value, so a change to one pin list normally has to be made in the other as well. Constructing a
 * node declares its pins through the member initialisers; Compute later serves a query by reading
 * the inputs through those pin references and filling the Value buffer.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelDomainWarpNodes.generated.h"

// Domain-warp nodes: displace a position by layered noise.
//
// NumOctaves is held to 1..255; with a one-element Gain the amplitude normalisation is summed
// here once, over those octaves, instead of per element. Buffer inputs whose counts disagree
// report "{0}: Inputs have different buffer sizes" and leave Value empty.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_DomainWarp2D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_DomainWarp2D, Position, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength, NumOctaves, Seed, Value)

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector2D>().GetBufferType(), PositionPinName, EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef AmplitudePin = DeclareInputPin(AmplitudePin, FVoxelPinType::Make<float>().GetBufferType(), AmplitudePinName);
	FVoxelInputPinRef FeatureScalePin = DeclareInputPin(FeatureScalePin, FVoxelPinType::Make<float>().GetBufferType(), FeatureScalePinName);
	FVoxelInputPinRef LacunarityPin = DeclareInputPin(LacunarityPin, FVoxelPinType::Make<float>().GetBufferType(), LacunarityPinName);
	FVoxelInputPinRef GainPin = DeclareInputPin(GainPin, FVoxelPinType::Make<float>().GetBufferType(), GainPinName);
	FVoxelInputPinRef WeightedStrengthPin = DeclareInputPin(WeightedStrengthPin, FVoxelPinType::Make<float>().GetBufferType(), WeightedStrengthPinName);
	// NumOctaves and Seed are plain types, not buffers: one value holds for the whole query, while
	// the float inputs above may differ from element to element.
	FVoxelInputPinRef NumOctavesPin = DeclareInputPin(NumOctavesPin, FVoxelPinType::Make<int32>(), NumOctavesPinName);
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), SeedPinName);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<FVector2D>().GetBufferType(), ValuePinName);

	// The method is const, so it cannot keep results in the node; they leave through Query.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// Spatial twin of the planar node: Position and Value are FVector buffers here, and the two have
// to stay the same type because the result is a displaced position.
USTRUCT()
struct VOXELGRAPH_API FVoxelNode_DomainWarp3D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_DomainWarp3D, Position, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength, NumOctaves, Seed, Value)

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), PositionPinName, EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef AmplitudePin = DeclareInputPin(AmplitudePin, FVoxelPinType::Make<float>().GetBufferType(), AmplitudePinName);
	FVoxelInputPinRef FeatureScalePin = DeclareInputPin(FeatureScalePin, FVoxelPinType::Make<float>().GetBufferType(), FeatureScalePinName);
	FVoxelInputPinRef LacunarityPin = DeclareInputPin(LacunarityPin, FVoxelPinType::Make<float>().GetBufferType(), LacunarityPinName);
	FVoxelInputPinRef GainPin = DeclareInputPin(GainPin, FVoxelPinType::Make<float>().GetBufferType(), GainPinName);
	FVoxelInputPinRef WeightedStrengthPin = DeclareInputPin(WeightedStrengthPin, FVoxelPinType::Make<float>().GetBufferType(), WeightedStrengthPinName);
	// Single-valued as in the planar node; a buffer here would mean a separate octave count per
	// element.
	FVoxelInputPinRef NumOctavesPin = DeclareInputPin(NumOctavesPin, FVoxelPinType::Make<int32>(), NumOctavesPinName);
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), SeedPinName);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<FVector>().GetBufferType(), ValuePinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
