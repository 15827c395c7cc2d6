#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

// Where an execution sits in nested graphs: the frames of the objects (graphs, nodes) that led
// to it, outermost first. A value type; copy it to extend it.
struct FPCGStackFrame
{
	TWeakObjectPtr<const UObject> Object;
	int32 LoopIndex = INDEX_NONE;

	bool operator==(const FPCGStackFrame& Other) const
	{
		return Object == Other.Object && LoopIndex == Other.LoopIndex;
	}
};

struct PCG_API FPCGStack
{
	TArray<FPCGStackFrame> StackFrames;

	void PushFrame(const UObject* Object)
	{
		StackFrames.Add(FPCGStackFrame{Object, INDEX_NONE});
	}
	void PopFrame()
	{
		if (StackFrames.Num() > 0)
		{
			StackFrames.Pop();
		}
	}
	// Over the frames' objects and loop indices, in order; equal stacks hash equally.
	uint32 GetHash() const;

	bool operator==(const FPCGStack& Other) const
	{
		return StackFrames == Other.StackFrames;
	}
};

inline uint32 GetTypeHash(const FPCGStack& Stack)
{
	return Stack.GetHash();
}
