#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelNode_RandomSelect.generated.h"

// Picks one of several values at random, uniformly or by weight, from a seed (one per query or
// one per element), and outputs the picked index too. Values and Weights are lists carried as
// one buffer each. The pick is a hash of the seed, so every element is independent of the
// others and of evaluation order. A weight of zero (or below, or NaN) is never picked unless
// every weight is zero, which picks index 0. Weights of another count than Values report
// "Values.Num={0} but Weights.Num={1}" and leave both outputs at their defaults.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_RandomSelect : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_RandomSelect, Seed, Values, Weights, Result, Index)

	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), SeedPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelInputPinRef ValuesPin = DeclareInputPin(ValuesPin, FVoxelPinType::MakeWildcard().GetBufferType(), ValuesPinName, EVoxelPinMetadataFlags::ArrayPin);
	FVoxelInputPinRef WeightsPin = DeclareInputPin(WeightsPin, FVoxelPinType::Make<float>().GetBufferType(), WeightsPinName, EVoxelPinMetadataFlags::ArrayPin);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard(), ResultPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef IndexPin = DeclareOutputPin(IndexPin, FVoxelPinType::Make<int32>(), IndexPinName, {}, EVoxelPinFlags::Promotable);

	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// The fraction in [0, 1) a seed draws, and the index it picks among NumValues values with
	// the running sums of the clamped weights (empty: no weights, a uniform pick).
	[[nodiscard]] static float GetFraction(FVoxelSeed Seed);
	[[nodiscard]] static int32 Pick(float Fraction, int32 NumValues, TConstArrayView<double> RunningWeights);
};
