#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Nodes/VoxelNodePin.h"
#include "Runtime/VoxelGraphQuery.h"

// What the nodes that hand whole buffers to a kernel share: queueing their inputs' producers,
// reading buffer values, agreeing on the element count and storing their outputs.
//
//     FVoxelNodeBufferCount Count;
//     Count.Add(Position);          // every component on its own
//     Count.Add(Amplitude);
//     if (!Count.bValid) { Node.RaiseBufferSizeError(); return; }
//
// Query-local, like the query: one thread.
namespace VoxelNodeBufferInputs
{
	// Queues the producer of Pin unless its value is already there (or it has none).
	inline void QueueUpstream(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		if (Pin.NeedsCompute(Query))
		{
			Pin.QueueComputeUpstream(Query);
		}
	}

	// The buffer Value holds when it is a BufferType; null otherwise.
	template <typename BufferType>
	[[nodiscard]] const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	[[nodiscard]] inline const float* GetData(const FVoxelFloatBuffer& Buffer)
	{
		return static_cast<const float*>(Buffer.GetRawData());
	}
	[[nodiscard]] inline float* GetData(FVoxelFloatBuffer& Buffer)
	{
		return static_cast<float*>(Buffer.GetRawData());
	}
	[[nodiscard]] inline VoxelKernels::FConstantFlag IsConstant(const FVoxelTerminalBuffer& Buffer)
	{
		return VoxelKernels::FConstantFlag(Buffer.Num() == 1);
	}

	// Buffer as the value of Pin in Query, unless nothing reads Pin.
	inline void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelBuffer&& Buffer)
	{
		if (Pin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}
}

// The element count of buffers combined element by element: a one-element buffer is a constant
// that fits any count, the first other count becomes the count, and any later count that
// differs from it makes the set invalid.
struct FVoxelNodeBufferCount
{
	int32 Num = 1;
	bool bValid = true;

	void Add(const int32 BufferNum)
	{
		if (BufferNum == 1)
		{
			return;
		}
		if (Num == 1)
		{
			Num = BufferNum;
		}
		else if (BufferNum != Num)
		{
			bValid = false;
		}
	}
	void Add(const FVoxelTerminalBuffer& Buffer)
	{
		Add(Buffer.Num());
	}
	// Member by member, so that a struct buffer whose members disagree is refused instead of
	// being read past the end of its shorter members.
	void Add(const FVoxelBufferStruct& Buffer)
	{
		for (int32 Index = 0; Index < Buffer.NumTerminalBuffers(); Index++)
		{
			Add(Buffer.GetTerminalBuffer(Index).Num());
		}
	}
};
