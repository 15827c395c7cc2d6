/*
 * Declares the graph nodes that derive seeds and that turn a position into noise in two or three
 * dimensions. The noise nodes and the seed mixer are compute nodes: a constructor sets each one
 * up, and GetExpression supplies the text that does its work. The node that derives several seeds
 * has a variable number of outputs, so it manages its own pins and runs its own Compute. Its saved
 * count drives the output list, which has to be rebuilt when the count or the form of the seed
 * input changes.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelNoiseNodes.generated.h"

// Seeds and single-octave noise compute nodes. Each is defined by the expression
// GetExpression gives; the same seed gives the same noise on every thread and run.

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MixSeeds : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MixSeeds, A, B, ReturnValue)

	FVoxelComputeNode_MixSeeds();
	// Two results leave this call: the expression as the return value and, through the caller's
	// Includes array, the files that expression depends on.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Derives several seeds from one. With NumNewSeeds at 3 the outputs are Seed_0 to Seed_2; going to
// 4 adds Seed_3 and leaves the first three values alone, because MakeSeed is given the index but
// not the count.
USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeSeeds : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_MakeSeeds, Seed)
	using FVoxelNode::PostSerialize;

	// Promotable lets the input switch between one seed and a buffer of them; the outputs have to
	// follow, which is the job of FixupSeedPins.
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), SeedPinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	// Seed_0, Seed_1, ...: one per new seed, rebuilt by FixupSeedPins.
	TArray<FVoxelOutputPinRef> SeedOutputPinRefs;

	// How many seeds are derived; at most GVoxelMaxGeneratedPins pins are made.
	UPROPERTY()
	int32 NumNewSeeds = 1;

	FVoxelNode_MakeSeeds();

	// Makes the seed outputs again for NumNewSeeds, with the buffer-ness of the seed input.
	void FixupSeedPins();
	// Seed Index of the ones derived from Seed: independent of every other index.
	[[nodiscard]] static int32 MakeSeed(int32 Seed, int32 Index);

	// SeedOutputPinRefs is not a UPROPERTY, while NumNewSeeds is saved. After a load the outputs
	// must be made again from the loaded count, or the node would keep the pins of the default
	// count of 1.
	virtual void PostSerialize() override;
	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;

private:
	// A single flag covers the whole list: either every seed output is a buffer or none is.
	void DeclareSeedPins(bool bBuffers);
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_PerlinNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_PerlinNoise2D, Position, Amplitude, FeatureScale, Seed, Value)

	FVoxelComputeNode_PerlinNoise2D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_PerlinNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_PerlinNoise3D, Position, Amplitude, FeatureScale, Seed, Value)

	FVoxelComputeNode_PerlinNoise3D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Takes a Jitter beside the pins the Perlin nodes have, and like them gives a single Value.
// Neighbor positions and distances come from the TrueDistance nodes.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CellularNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CellularNoise2D, Position, Amplitude, FeatureScale, Jitter, Seed, Value)

	FVoxelComputeNode_CellularNoise2D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CellularNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CellularNoise3D, Position, Amplitude, FeatureScale, Jitter, Seed, Value)

	FVoxelComputeNode_CellularNoise3D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Beside Value it names the cell's position and the position and distance of three neighbors,
// eight results in all. One GetExpression covers them, so its text has to set each result, not
// just Value.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TrueDistanceCellularNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TrueDistanceCellularNoise2D, Position, Amplitude, FeatureScale, Jitter, Seed, Value, CellPosition, FirstNeighborPosition, FirstNeighborDistance, SecondNeighborPosition, SecondNeighborDistance, ThirdNeighborPosition, ThirdNeighborDistance)

	FVoxelComputeNode_TrueDistanceCellularNoise2D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TrueDistanceCellularNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TrueDistanceCellularNoise3D, Position, Amplitude, FeatureScale, Jitter, Seed, Value, CellPosition, FirstNeighborPosition, FirstNeighborDistance, SecondNeighborPosition, SecondNeighborDistance, ThirdNeighborPosition, ThirdNeighborDistance)

	FVoxelComputeNode_TrueDistanceCellularNoise3D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SimplexNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SimplexNoise2D, Position, Amplitude, FeatureScale, Seed, Value)

	FVoxelComputeNode_SimplexNoise2D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SimplexNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SimplexNoise3D, Position, Amplitude, FeatureScale, Seed, Value)

	FVoxelComputeNode_SimplexNoise3D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_ValueNoise2D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_ValueNoise2D, Position, Amplitude, FeatureScale, Seed, Value)

	FVoxelComputeNode_ValueNoise2D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Has the same five pin names as the Perlin and simplex nodes; the expression is what tells them
// apart.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_ValueNoise3D : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_ValueNoise3D, Position, Amplitude, FeatureScale, Seed, Value)

	FVoxelComputeNode_ValueNoise3D();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};
