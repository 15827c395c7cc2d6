/*
 * Prepares the routing of elements to outputs by a selector buffer: false and true give outputs 0
 * and 1, while bytes and integers name the output directly. Each constructor counts the elements
 * per output, then lists the outputs that receive any. The selector is kept as a raw pointer, so
 * its buffer must outlive the splitter.
 */
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelTerminalBuffer.h"

FVoxelBufferSplitter::FVoxelBufferSplitter(const FVoxelBoolBuffer& Condition)
	: Num(Condition.Num())
	, NumOutputs(2)
	, Mode(EVoxelBufferSplitterMode::Bool)
	, BoolSelector(static_cast<const bool*>(Condition.GetRawData()))
{
	// Counted as non-zero bytes rather than summed, so the counts always match what Split
	// routes even if a byte other than 0 or 1 slipped in.
	const uint8* Bytes = reinterpret_cast<const uint8*>(BoolSelector);
	int32 NumTrue = 0;
	for (int32 Index = 0; Index < Num; Index++)
	{
		NumTrue += Bytes[Index] != 0;
	}
	// Output 0 takes the false elements: bytes 1, 0, 2, 0, 0 give NumTrue 2 and counts 3 and 2.
	OutputCounts = { Num - NumTrue, NumTrue };
	FillValidOutputs();
}

FVoxelBufferSplitter::FVoxelBufferSplitter(const FVoxelByteBuffer& Values, const int32 InNumOutputs)
	: Num(Values.Num())
	, NumOutputs(InNumOutputs)
	, Mode(EVoxelBufferSplitterMode::Byte)
	, ByteSelector(static_cast<const uint8*>(Values.GetRawData()))
{
	CountOutputs(ByteSelector);
}

FVoxelBufferSplitter::FVoxelBufferSplitter(const FVoxelInt32Buffer& Values, const int32 InNumOutputs)
	: Num(Values.Num())
	, NumOutputs(InNumOutputs)
	, Mode(EVoxelBufferSplitterMode::Int32)
	, Int32Selector(static_cast<const int32*>(Values.GetRawData()))
{
	CountOutputs(Int32Selector);
}

template <typename T>
void FVoxelBufferSplitter::CountOutputs(const T* Values)
{
	check(NumOutputs >= 0);
	OutputCounts.SetNumZeroed(NumOutputs);
	for (int32 Index = 0; Index < Num; Index++)
	{
		// Widened so one range test serves both selector types; a value such as -1 or NumOutputs
		// is counted nowhere.
		const int64 Output = Values[Index];
		if (Output >= 0 && Output < NumOutputs)
		{
			OutputCounts[int32(Output)]++;
		}
	}
	FillValidOutputs();
}

void FVoxelBufferSplitter::FillValidOutputs()
{
	for (int32 Output = 0; Output < NumOutputs; Output++)
	{
		if (OutputCounts[Output] > 0)
		{
			ValidOutputs.Add(Output);
		}
	}
}
