/*
 * Supplies the nodes the select benchmark places in its graph, plus the noise call its
 * hand-written reference shares with them. The condition and noise nodes read the query's 3D
 * positions, fill a new buffer with one value per position and move it into the query's slot for
 * their output pin. The condition picks the branch for each position, and noise nodes told apart
 * by their seed feed the branches.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Kernels/VoxelNodeAdvancedNoiseKernels.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelSelectNodeBenchmarkTypes.generated.h"

// The fixture nodes of the select benchmark's graph: output <- Select(X < 16, noise 1, noise 2).

namespace VoxelSelectNodeBenchmark
{
	// The kernel gets the count 8 as a separate argument, so adding or removing an entry here
	// means changing that number in Noise too.
	inline const VoxelKernels::FOctave Octaves[] = {
		{0, 1, 1.0f, nullptr}, {1, 1, 0.5f, nullptr}, {2, 1, 0.25f, nullptr}, {6, 1, 0.5f, nullptr},
		{0, 1, 1.0f, nullptr}, {9, 1, 0.5f, nullptr}, {2, 1, 0.25f, nullptr}, {0, 1, 0.125f, nullptr}};
	constexpr float Amplitude = 1.f;
	constexpr float FeatureScale = 20.f;
	constexpr float Lacunarity = 2.f;
	constexpr float Gain = 0.5f;
	constexpr float Jitter = 0.9f;

	// Eight octaves of 3D noise over the positions.
	inline void Noise(const float* X, const float* Y, const float* Z, const int32 Seed, float* Out, const int32 Num)
	{
		// The position arrays go in with 0, while each setting goes in as the address of one float
		// with 1, so settings need no array per position.
		VoxelNode_AdvancedNoise3D(X, 0, Y, 0, Z, 0, &Amplitude, 1, &FeatureScale, 1, &Lacunarity, 1, &Gain, 1, &Jitter, 1, Octaves, 8, Seed, Out, Num);
	}
}

USTRUCT()
struct FVoxelSelectBenchmarkNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// Whether each position's X is below 16.
USTRUCT()
struct FVoxelSelectBenchmarkNode_Condition : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		const FVoxelVectorBuffer Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>()->GetLocalFloat(Query);
		FVoxelBoolBuffer Condition;
		Condition.Allocate(Positions.Num());
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			// The comparison is strict: X 15 gives true and X 16 gives false, so X values running
			// from 0 to 31 split into equal halves.
			Condition.Edit(Index) = Positions.X[Index] < 16.f;
		}
		Query.Values[ValuePin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Condition));
	}
};

// The noise kernel, called directly, over the query's positions.
USTRUCT()
struct FVoxelSelectBenchmarkNode_Noise : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 Seed = 0;

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		const FVoxelVectorBuffer Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>()->GetLocalFloat(Query);
		FVoxelFloatBuffer Result;
		Result.Allocate(Positions.Num());
		VoxelSelectNodeBenchmark::Noise(
			static_cast<const float*>(Positions.X.GetRawData()),
			static_cast<const float*>(Positions.Y.GetRawData()),
			static_cast<const float*>(Positions.Z.GetRawData()),
			Seed, static_cast<float*>(Result.GetRawData()), Positions.Num());
		Query.Values[ValuePin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Result));
	}
};
