/*
 * Computes 2D and 3D domain-warped positions from a position and several noise settings, each
 * either one constant or one value per element. Each Compute queues its inputs, then a task that
 * runs ComputeWarp, which checks buffers and sizes, derives the octave normalization and allocates
 * the output. The lambda passed in splits the position into its axes for the matching kernel, so
 * the two nodes differ only in buffer type and axis count.
 */
#include "Nodes/VoxelDomainWarpNodes.h"
#include "Nodes/VoxelNodeBufferInputs.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Kernels/VoxelNodeDomainWarpKernels.h"

using namespace VoxelNodeBufferInputs;

namespace
{
	// Upper bound of the octave count passed to the kernels; ComputeWarp clamps to it.
	constexpr int32 MaxOctaves = 255;

	template <typename NodeType>
	void QueueInputs(const NodeType& Node, FVoxelGraphQuery& Query)
	{
		// Has to list every pin that ComputeWarp reads, since its task takes their values without
		// queueing anything itself.
		for (const FVoxelInputPinRef* Pin : {&Node.PositionPin, &Node.AmplitudePin, &Node.FeatureScalePin, &Node.LacunarityPin, &Node.GainPin,
			&Node.WeightedStrengthPin, &Node.NumOctavesPin, &Node.SeedPin})
		{
			QueueUpstream(*Pin, Query);
		}
	}

	// The warped positions of the node over its inputs, once they are computed. Kernel takes the
	// input position first and the output position before the count.
	template <typename PositionType, typename NodeType, typename KernelType>
	void ComputeWarp(const NodeType& Node, FVoxelGraphQuery& Query, KernelType&& Kernel)
	{
		// A null result means the value does not hold the expected buffer. One such input ends the
		// computation with nothing stored.
		const PositionType* Position = FindBuffer<PositionType>(Node.PositionPin.GetValue(Query));
		const FVoxelFloatBuffer* Amplitude = FindBuffer<FVoxelFloatBuffer>(Node.AmplitudePin.GetValue(Query));
		const FVoxelFloatBuffer* FeatureScale = FindBuffer<FVoxelFloatBuffer>(Node.FeatureScalePin.GetValue(Query));
		const FVoxelFloatBuffer* Lacunarity = FindBuffer<FVoxelFloatBuffer>(Node.LacunarityPin.GetValue(Query));
		const FVoxelFloatBuffer* Gain = FindBuffer<FVoxelFloatBuffer>(Node.GainPin.GetValue(Query));
		const FVoxelFloatBuffer* WeightedStrength = FindBuffer<FVoxelFloatBuffer>(Node.WeightedStrengthPin.GetValue(Query));
		if (!Position || !Amplitude || !FeatureScale || !Lacunarity || !Gain || !WeightedStrength)
		{
			return;
		}

		// Folds the six buffer sizes into one count and turns invalid when they cannot be
		// combined; the error is then raised on the node and no output is written.
		FVoxelNodeBufferCount Count;
		Count.Add(*Position);
		for (const FVoxelFloatBuffer* Buffer : {Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength})
		{
			Count.Add(*Buffer);
		}
		if (!Count.bValid)
		{
			Node.RaiseBufferSizeError();
			return;
		}
		const int32 Num = Count.Num;
		// Requests of 0 or below run as 1 octave, and 1000 runs as 255.
		const int32 NumOctaves = FMath::Clamp(Node.NumOctavesPin.GetValue(Query).template Get<int32>(), 1, MaxOctaves);

		// Summed over the octaves the kernel runs, so that a one-element gain and a buffer of the
		// same gain give the same weights whatever NumOctaves asks for.
		float Normalization = 0.0f;
		const VoxelKernels::FConstantFlag bGainIsConstant = IsConstant(*Gain);
		if (bGainIsConstant)
		{
			// Sums the powers of the gain, one per octave, starting at 1. With a gain of 0.5 and 3
			// octaves, Sum is 1 + 0.5 + 0.25 = 1.75 and Normalization about 0.571. With a gain
			// that varies there is no single sum, so 0 is passed along with a cleared
			// bGainIsConstant.
			const float G = (*Gain)[0];
			float Sum = 1.0f;
			float Power = 1.0f;
			for (int32 Octave = 1; Octave < NumOctaves; Octave++)
			{
				Power *= G;
				Sum += Power;
			}
			Normalization = 1.0f / Sum;
		}

		// Sized to the common count before its axis pointers are taken, as the kernel writes Num
		// elements straight into it.
		PositionType Value;
		Value.Allocate(Num);
		// Each setting travels as a pointer followed by its constant flag. The many float pointers
		// and flags share types, so swapping two pairs would still compile: keep this order equal
		// to the lambdas' parameters.
		Kernel(*Position, GetData(*Amplitude), IsConstant(*Amplitude), GetData(*FeatureScale), IsConstant(*FeatureScale),
			GetData(*Lacunarity), IsConstant(*Lacunarity), GetData(*Gain), IsConstant(*Gain), GetData(*WeightedStrength), IsConstant(*WeightedStrength),
			Normalization, bGainIsConstant, NumOctaves, Node.SeedPin.GetValue(Query).template Get<FVoxelSeed>().Seed, Value, Num);
		StoreOutput(Query, Node.ValuePin, MoveTemp(Value));
	}
}

// The inputs are queued before the task that reads them. The lambda captures nothing and only
// adapts the 2D buffer to the kernel's separate X and Y arrays.
void FVoxelNode_DomainWarp2D::Compute(FVoxelGraphQuery& Query) const
{
	QueueInputs(*this, Query);
	Query.Context.QueueTask([this, &Query]
	{
		ComputeWarp<FVoxelVector2DBuffer>(*this, Query, [](const FVoxelVector2DBuffer& Position, const float* Amplitude, const VoxelKernels::FConstantFlag bConstantAmplitude,
			const float* FeatureScale, const VoxelKernels::FConstantFlag bConstantFeatureScale, const float* Lacunarity, const VoxelKernels::FConstantFlag bConstantLacunarity,
			const float* Gain, const VoxelKernels::FConstantFlag bConstantGain, const float* WeightedStrength, const VoxelKernels::FConstantFlag bConstantWeightedStrength,
			const float Normalization, const VoxelKernels::FConstantFlag bGainIsConstant, const int32 NumOctaves, const int32 Seed, FVoxelVector2DBuffer& Out, const int32 Num)
		{
			// The constant flag is taken per axis, so X may be a single element while Y varies.
			VoxelNode_DomainWarp2D(GetData(Position.X), IsConstant(Position.X), GetData(Position.Y), IsConstant(Position.Y),
				Amplitude, bConstantAmplitude, FeatureScale, bConstantFeatureScale, Lacunarity, bConstantLacunarity, Gain, bConstantGain,
				WeightedStrength, bConstantWeightedStrength, Normalization, bGainIsConstant, NumOctaves, Seed, GetData(Out.X), GetData(Out.Y), Num);
		});
	});
}

// Same sequence as the 2D node, with a Z array added to both the input and the output position.
void FVoxelNode_DomainWarp3D::Compute(FVoxelGraphQuery& Query) const
{
	QueueInputs(*this, Query);
	Query.Context.QueueTask([this, &Query]
	{
		ComputeWarp<FVoxelVectorBuffer>(*this, Query, [](const FVoxelVectorBuffer& Position, const float* Amplitude, const VoxelKernels::FConstantFlag bConstantAmplitude,
			const float* FeatureScale, const VoxelKernels::FConstantFlag bConstantFeatureScale, const float* Lacunarity, const VoxelKernels::FConstantFlag bConstantLacunarity,
			const float* Gain, const VoxelKernels::FConstantFlag bConstantGain, const float* WeightedStrength, const VoxelKernels::FConstantFlag bConstantWeightedStrength,
			const float Normalization, const VoxelKernels::FConstantFlag bGainIsConstant, const int32 NumOctaves, const int32 Seed, FVoxelVectorBuffer& Out, const int32 Num)
		{
			VoxelNode_DomainWarp3D(GetData(Position.X), IsConstant(Position.X), GetData(Position.Y), IsConstant(Position.Y), GetData(Position.Z), IsConstant(Position.Z),
				Amplitude, bConstantAmplitude, FeatureScale, bConstantFeatureScale, Lacunarity, bConstantLacunarity, Gain, bConstantGain,
				WeightedStrength, bConstantWeightedStrength, Normalization, bGainIsConstant, NumOctaves, Seed, GetData(Out.X), GetData(Out.Y), GetData(Out.Z), Num);
		});
	});
}
