/*
 * Computes multi-octave noise in 2D and 3D. A node's Compute queues its upstream pins first and
 * its own task second, because the task reads the values those pins produce. The task runs
 * ComputeNoise, which checks the input buffers, builds one octave record per octave and hands
 * everything to a kernel. The two dimensions differ just in the position buffer type and in the
 * lambda that splits the position into components. When an input buffer is missing or a size does
 * not fit, the task returns before it stores an output.
 */
#include "Nodes/VoxelAdvancedNoiseNodes.h"
#include "Nodes/VoxelNodeBufferInputs.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Kernels/VoxelNodeAdvancedNoiseKernels.h"

using namespace VoxelNodeBufferInputs;

namespace
{
	constexpr int32 MaxOctaves = 255;
	// The highest octave type value passed on to the kernel; 12 and above become 0.
	constexpr int32 MaxOctaveType = 11;

	// Octave types outside the kernel's range become SmoothPerlin; Default is resolved by the caller.
	int32 ResolveOctaveType(const uint8 Value, const int32 DefaultType)
	{
		// Tested before the range check, so Default yields the caller's type whatever its own
		// number is.
		if (Value == uint8(EVoxelAdvancedNoiseOctaveType::Default))
		{
			return DefaultType;
		}
		return Value <= MaxOctaveType ? Value : 0;
	}

	template <typename NodeType>
	void QueueInputs(const NodeType& Node, FVoxelGraphQuery& Query)
	{
		for (const FVoxelInputPinRef* Pin : {&Node.PositionPin, &Node.AmplitudePin, &Node.FeatureScalePin, &Node.LacunarityPin, &Node.GainPin,
			&Node.CellularJitterPin, &Node.NumOctavesPin, &Node.SeedPin, &Node.DefaultOctaveTypePin})
		{
			QueueUpstream(*Pin, Query);
		}
		for (const FVoxelArrayInputPinRef* ArrayPin : {&Node.OctaveTypePin, &Node.OctaveStrengthPin})
		{
			// Array pins hold a variable number of element pins, so they are walked one by one
			// instead of being listed above.
			for (const FVoxelInputPinRef& Pin : ArrayPin->Pins)
			{
				QueueUpstream(Pin, Query);
			}
		}
	}

	// The noise of the node over its inputs, once they are computed. PositionType is the position
	// buffer of the node's dimension; Kernel takes the position components first.
	template <typename PositionType, typename NodeType, typename KernelType>
	void ComputeNoise(const NodeType& Node, FVoxelGraphQuery& Query, KernelType&& Kernel)
	{
		const PositionType* Position = FindBuffer<PositionType>(Node.PositionPin.GetValue(Query));
		const FVoxelFloatBuffer* Amplitude = FindBuffer<FVoxelFloatBuffer>(Node.AmplitudePin.GetValue(Query));
		const FVoxelFloatBuffer* FeatureScale = FindBuffer<FVoxelFloatBuffer>(Node.FeatureScalePin.GetValue(Query));
		const FVoxelFloatBuffer* Lacunarity = FindBuffer<FVoxelFloatBuffer>(Node.LacunarityPin.GetValue(Query));
		const FVoxelFloatBuffer* Gain = FindBuffer<FVoxelFloatBuffer>(Node.GainPin.GetValue(Query));
		const FVoxelFloatBuffer* CellularJitter = FindBuffer<FVoxelFloatBuffer>(Node.CellularJitterPin.GetValue(Query));
		// One missing buffer ends the task with no output stored and no error raised here.
		if (!Position || !Amplitude || !FeatureScale || !Lacunarity || !Gain || !CellularJitter)
		{
			return;
		}

		FVoxelNodeBufferCount Count;
		Count.Add(*Position);
		for (const FVoxelFloatBuffer* Buffer : {Amplitude, FeatureScale, Lacunarity, Gain, CellularJitter})
		{
			Count.Add(*Buffer);
		}
		if (!Count.bValid)
		{
			Node.RaiseBufferSizeError();
			return;
		}
		const int32 Num = Count.Num;

		// A count of 0 or less still gives one octave, and 300 gives 255, so the octave array is
		// never empty.
		const int32 NumOctaves = FMath::Clamp(Node.NumOctavesPin.GetValue(Query).template Get<int32>(), 1, MaxOctaves);
		const uint8 DefaultOctaveType = Node.DefaultOctaveTypePin.GetValue(Query).template Get<uint8>();
		const int32 DefaultType = DefaultOctaveType <= MaxOctaveType ? DefaultOctaveType : 0;

		// Up to 16 octaves stay in the array's inline storage; larger counts move it to the heap.
		TArray<VoxelKernels::FOctave, TInlineAllocator<16>> Octaves;
		Octaves.Reserve(NumOctaves);
		for (int32 Index = 0; Index < NumOctaves; Index++)
		{
			VoxelKernels::FOctave& Octave = Octaves.Emplace_GetRef();
			// Octaves past the last type pin use the default: with 5 octaves and 3 type pins,
			// indices 3 and 4 get DefaultType.
			Octave.Type = Node.OctaveTypePin.Pins.IsValidIndex(Index)
				? ResolveOctaveType(Node.OctaveTypePin.Pins[Index].GetValue(Query).template Get<uint8>(), DefaultType)
				: DefaultType;
			Octave.bStrengthIsConstant = 1;
			Octave.ConstantStrength = 1.0f;
			Octave.Strength = nullptr;
			// An octave without a strength pin keeps the constant strength of 1 set just above.
			if (!Node.OctaveStrengthPin.Pins.IsValidIndex(Index))
			{
				continue;
			}
			const FVoxelFloatBuffer* Strength = FindBuffer<FVoxelFloatBuffer>(Node.OctaveStrengthPin.Pins[Index].GetValue(Query));
			if (!Strength)
			{
				return;
			}
			// Strengths are checked against Num and not added to Count, so they never change the
			// output size. They must hold either one element or exactly Num.
			if (Strength->Num() == 1)
			{
				Octave.ConstantStrength = (*Strength)[0];
			}
			else if (Strength->Num() == Num)
			{
				Octave.bStrengthIsConstant = 0;
				// This is a raw pointer into the strength buffer, which therefore has to stay
				// alive until the kernel returns.
				Octave.Strength = GetData(*Strength);
			}
			else
			{
				Node.RaiseBufferSizeError();
				return;
			}
		}

		FVoxelFloatBuffer Value;
		Value.Allocate(Num);
		// Inputs go in as pairs of data pointer and constant flag. The order has to match the
		// kernel's parameters after the position, since the lambdas forward these arguments
		// unchanged.
		Kernel(*Position, GetData(*Amplitude), IsConstant(*Amplitude), GetData(*FeatureScale), IsConstant(*FeatureScale),
			GetData(*Lacunarity), IsConstant(*Lacunarity), GetData(*Gain), IsConstant(*Gain), GetData(*CellularJitter), IsConstant(*CellularJitter),
			Octaves.GetData(), NumOctaves, Node.SeedPin.GetValue(Query).template Get<FVoxelSeed>().Seed, GetData(Value), Num);
		StoreOutput(Query, Node.ValuePin, MoveTemp(Value));
	}
}

void FVoxelNode_AdvancedNoise2D::Compute(FVoxelGraphQuery& Query) const
{
	QueueInputs(*this, Query);
	// The lambda captures the node and the query by address, so both must outlive the queued task.
	Query.Context.QueueTask([this, &Query]
	{
		ComputeNoise<FVoxelVector2DBuffer>(*this, Query, [](const FVoxelVector2DBuffer& Position, auto&&... Args)
		{
			VoxelNode_AdvancedNoise2D(GetData(Position.X), IsConstant(Position.X), GetData(Position.Y), IsConstant(Position.Y), Args...);
		});
	});
}

void FVoxelNode_AdvancedNoise3D::Compute(FVoxelGraphQuery& Query) const
{
	QueueInputs(*this, Query);
	Query.Context.QueueTask([this, &Query]
	{
		ComputeNoise<FVoxelVectorBuffer>(*this, Query, [](const FVoxelVectorBuffer& Position, auto&&... Args)
		{
			VoxelNode_AdvancedNoise3D(GetData(Position.X), IsConstant(Position.X), GetData(Position.Y), IsConstant(Position.Y),
				GetData(Position.Z), IsConstant(Position.Z), Args...);
		});
	});
}
