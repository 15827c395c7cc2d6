#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelAdvancedNoiseNodes.generated.h"

// Layered noise nodes: octaves of Perlin, cellular, simplex or value noise, each smooth, billowy or ridged.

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
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AdvancedNoise3D : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_AdvancedNoise3D, Position, Amplitude, FeatureScale, Lacunarity, Gain, CellularJitter, NumOctaves, Seed, DefaultOctaveType, OctaveType, OctaveStrength, Value)
};
