/*
 * Hashes the frames in order, outcome 0 for an empty stack.
 */
#include "PCGStack.h"

uint32 FPCGStack::GetHash() const
{
	uint32 Hash = 0;
	for (const FPCGStackFrame& Frame : StackFrames)
	{
		Hash = HashCombine(Hash, HashCombine(GetTypeHash(Frame.Object.Get()), uint32(Frame.LoopIndex)));
	}
	return Hash;
}
