#pragma once

// Splitting buffers by a per-element selector and merging results back in source order, so that
// the branches of a graph compute only the elements that take them; see FVoxelBufferSplitter.

#include "CoreMinimal.h"
#include "Containers/ContainerAllocationPolicies.h"

struct FVoxelBoolBuffer;
struct FVoxelByteBuffer;
struct FVoxelInt32Buffer;

enum class EVoxelBufferSplitterMode : uint8
{
	Bool,
	Byte,
	Int32,
};

// Routes the elements of buffers to several outputs by a selector, and merges them back:
//
//     const FVoxelBufferSplitter Splitter(Condition);   // output 0: false, output 1: true
//     Values.Split(Splitter, { &FalseValues, &TrueValues });
//     Result.Merge(Splitter, { &FalseResults, &TrueResults });   // the source order again
//
// Byte and int32 selectors name an output by value; a value outside [0, NumOutputs) drops
// the element in Split and leaves a zero (or default) element in Merge. The selector is read
// element by element without broadcasting and must outlive the splitter, which only points
// into it. Built on the stack by one thread and dropped after use.
struct FVoxelBufferSplitter
{
	int32 Num = 0;
	int32 NumOutputs = 0;
	TArray<int32, TInlineAllocator<8>> OutputCounts;
	// The outputs with at least one element, ascending.
	TArray<int32, TInlineAllocator<8>> ValidOutputs;
	EVoxelBufferSplitterMode Mode = EVoxelBufferSplitterMode::Bool;
	const bool* BoolSelector = nullptr;
	const uint8* ByteSelector = nullptr;
	const int32* Int32Selector = nullptr;

	explicit FVoxelBufferSplitter(const FVoxelBoolBuffer& Condition);
	FVoxelBufferSplitter(const FVoxelByteBuffer& Values, int32 NumOutputs);
	FVoxelBufferSplitter(const FVoxelInt32Buffer& Values, int32 NumOutputs);

	// The output of element Index, or -1 when it goes to none.
	[[nodiscard]] FORCEINLINE int32 GetOutput(const int32 Index) const
	{
		switch (Mode)
		{
		case EVoxelBufferSplitterMode::Bool: return reinterpret_cast<const uint8*>(BoolSelector)[Index] != 0 ? 1 : 0;
		case EVoxelBufferSplitterMode::Byte: return ByteSelector[Index] < NumOutputs ? int32(ByteSelector[Index]) : -1;
		default: return uint32(Int32Selector[Index]) < uint32(NumOutputs) ? Int32Selector[Index] : -1;
		}
	}

	// Calls Lambda(Index, Output) for every element that goes to an output, in order, with
	// the loop specialised per selector kind.
	template <typename LambdaType>
	FORCEINLINE void ForEachRouted(LambdaType&& Lambda) const
	{
		switch (Mode)
		{
		case EVoxelBufferSplitterMode::Bool:
		{
			// Read as bytes: a condition loaded from outside may hold values other than 0 and 1.
			const uint8* Condition = reinterpret_cast<const uint8*>(BoolSelector);
			for (int32 Index = 0; Index < Num; Index++)
			{
				Lambda(Index, Condition[Index] != 0 ? 1 : 0);
			}
			break;
		}
		case EVoxelBufferSplitterMode::Byte:
			for (int32 Index = 0; Index < Num; Index++)
			{
				const int32 Output = ByteSelector[Index];
				if (Output < NumOutputs)
				{
					Lambda(Index, Output);
				}
			}
			break;
		default:
			for (int32 Index = 0; Index < Num; Index++)
			{
				const int32 Output = Int32Selector[Index];
				if (uint32(Output) < uint32(NumOutputs))
				{
					Lambda(Index, Output);
				}
			}
			break;
		}
	}

private:
	template <typename T>
	void CountOutputs(const T* Values);
	void FillValidOutputs();
};
