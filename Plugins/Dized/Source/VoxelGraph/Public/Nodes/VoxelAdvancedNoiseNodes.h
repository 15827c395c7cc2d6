#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelAdvancedNoiseNodes.generated.h"

// Layered noise nodes: octaves of Perlin, cellular, simplex or value noise, each smooth, billowy or ridged.
//
// NumOctaves is held to 1..255. Element i of OctaveType and OctaveStrength sets octave i; octaves
// without an element take DefaultOctaveType and strength 1. An octave strength is one element or
// one per position. Buffer inputs whose counts disagree report "{0}: Inputs have different buffer
// sizes" and leave Value empty. One kernel call computes every octave of every element.

// The kind of one octave: value = 3 x noise + shape (noise Perlin 0, Cellular 1, Simplex 2, Value 3;
// shape Smooth 0, Billowy 1, Ridged 2). Default, the node's own default octave type, is kept out of
// that range; it is declared first.
UENUM()
enum class EVoxelAdvancedNoiseOctaveType : uint8
{
	Default = 200,
	SmoothPerlin = 0,
	BillowyPerlin = 1,
	RidgedPerlin = 2,
	SmoothCellular = 3,
	BillowyCellular = 4,
	RidgedCellular = 5,
	SmoothSimplex = 6,
	BillowySimplex = 7,
	RidgedSimplex = 8,
	SmoothValue = 9,
	BillowyValue = 10,
	RidgedValue = 11,
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AdvancedNoise2D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_AdvancedNoise2D, Position, Amplitude, FeatureScale, Lacunarity, Gain, CellularJitter, NumOctaves, Seed, DefaultOctaveType, OctaveType, OctaveStrength, Value)

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector2D>().GetBufferType(), PositionPinName, EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef AmplitudePin = DeclareInputPin(AmplitudePin, FVoxelPinType::Make<float>().GetBufferType(), AmplitudePinName);
	FVoxelInputPinRef FeatureScalePin = DeclareInputPin(FeatureScalePin, FVoxelPinType::Make<float>().GetBufferType(), FeatureScalePinName);
	FVoxelInputPinRef LacunarityPin = DeclareInputPin(LacunarityPin, FVoxelPinType::Make<float>().GetBufferType(), LacunarityPinName);
	FVoxelInputPinRef GainPin = DeclareInputPin(GainPin, FVoxelPinType::Make<float>().GetBufferType(), GainPinName);
	FVoxelInputPinRef CellularJitterPin = DeclareInputPin(CellularJitterPin, FVoxelPinType::Make<float>().GetBufferType(), CellularJitterPinName);
	FVoxelInputPinRef NumOctavesPin = DeclareInputPin(NumOctavesPin, FVoxelPinType::Make<int32>(), NumOctavesPinName);
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), SeedPinName);
	FVoxelInputPinRef DefaultOctaveTypePin = DeclareInputPin(DefaultOctaveTypePin, FVoxelPinType::Make<EVoxelAdvancedNoiseOctaveType>(), DefaultOctaveTypePinName, EVoxelPinMetadataFlags::ShowInDetail);
	FVoxelArrayInputPinRef OctaveTypePin = DeclareArrayInputPin(OctaveTypePin, FVoxelPinType::Make<EVoxelAdvancedNoiseOctaveType>(), OctaveTypePinName, EVoxelPinMetadataFlags::ShowInDetail);
	FVoxelArrayInputPinRef OctaveStrengthPin = DeclareArrayInputPin(OctaveStrengthPin, FVoxelPinType::Make<float>().GetBufferType(), OctaveStrengthPinName, EVoxelPinMetadataFlags::ShowInDetail);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), ValuePinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AdvancedNoise3D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_AdvancedNoise3D, Position, Amplitude, FeatureScale, Lacunarity, Gain, CellularJitter, NumOctaves, Seed, DefaultOctaveType, OctaveType, OctaveStrength, Value)

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), PositionPinName, EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef AmplitudePin = DeclareInputPin(AmplitudePin, FVoxelPinType::Make<float>().GetBufferType(), AmplitudePinName);
	FVoxelInputPinRef FeatureScalePin = DeclareInputPin(FeatureScalePin, FVoxelPinType::Make<float>().GetBufferType(), FeatureScalePinName);
	FVoxelInputPinRef LacunarityPin = DeclareInputPin(LacunarityPin, FVoxelPinType::Make<float>().GetBufferType(), LacunarityPinName);
	FVoxelInputPinRef GainPin = DeclareInputPin(GainPin, FVoxelPinType::Make<float>().GetBufferType(), GainPinName);
	FVoxelInputPinRef CellularJitterPin = DeclareInputPin(CellularJitterPin, FVoxelPinType::Make<float>().GetBufferType(), CellularJitterPinName);
	FVoxelInputPinRef NumOctavesPin = DeclareInputPin(NumOctavesPin, FVoxelPinType::Make<int32>(), NumOctavesPinName);
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), SeedPinName);
	FVoxelInputPinRef DefaultOctaveTypePin = DeclareInputPin(DefaultOctaveTypePin, FVoxelPinType::Make<EVoxelAdvancedNoiseOctaveType>(), DefaultOctaveTypePinName, EVoxelPinMetadataFlags::ShowInDetail);
	FVoxelArrayInputPinRef OctaveTypePin = DeclareArrayInputPin(OctaveTypePin, FVoxelPinType::Make<EVoxelAdvancedNoiseOctaveType>(), OctaveTypePinName, EVoxelPinMetadataFlags::ShowInDetail);
	FVoxelArrayInputPinRef OctaveStrengthPin = DeclareArrayInputPin(OctaveStrengthPin, FVoxelPinType::Make<float>().GetBufferType(), OctaveStrengthPinName, EVoxelPinMetadataFlags::ShowInDetail);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), ValuePinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
