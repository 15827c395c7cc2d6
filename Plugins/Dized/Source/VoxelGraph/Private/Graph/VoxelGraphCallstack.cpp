/*
 * Turns a chain of call frames, linked from inner to outer through Parent, into text and a hash
 * for messages. The text skips empty and repeated frames while the hash covers each frame, so
 * stacks that print alike can still hash differently. The message token forwards to its callstack
 * and also works without one.
 */
#include "Graph/VoxelGraphCallstack.h"
#include "Utilities/VoxelHashUtilities.h"

FString FVoxelGraphCallstack::ToString() const
{
	TArray<const FVoxelGraphCallstack*> Frames;
	for (const FVoxelGraphCallstack* Frame = this; Frame; Frame = Frame->Parent.Get())
	{
		Frames.Add(Frame);
	}

	FString Result;
	const FVoxelGraphCallstack* LastPrinted = nullptr;
	// Runs backwards to print the outermost call first: frames collected as C, B, B, A give A -> B
	// -> C.
	for (int32 Index = Frames.Num() - 1; Index >= 0; Index--)
	{
		const FVoxelGraphCallstack& Frame = *Frames[Index];
		if (Frame.NodeRef.IsEmpty())
		{
			continue;
		}
		// The same call twice in a row tells the reader nothing new.
		if (LastPrinted && Frame.NodeRef == LastPrinted->NodeRef && Frame.OtherNodeRefs == LastPrinted->OtherNodeRefs)
		{
			continue;
		}
		if (LastPrinted)
		{
			Result += TEXT(" -> ");
		}
		Result += Frame.NodeRef.GetDisplayText();
		LastPrinted = &Frame;
	}
	return Result;
}

uint32 FVoxelGraphCallstack::GetHash() const
{
	TArray<uint32> FrameHashes;
	for (const FVoxelGraphCallstack* Frame = this; Frame; Frame = Frame->Parent.Get())
	{
		FrameHashes.Add(GetTypeHash(Frame->NodeRef, Frame->OtherNodeRefs));
	}
	return uint32(FVoxelUtilities::MurmurHashBytes(FrameHashes.GetData(), FrameHashes.Num() * int32(sizeof(uint32))));
}

uint32 FVoxelMessageToken_GraphCallstack::GetHash() const
{
	return Callstack ? Callstack->GetHash() : uint32(FVoxelUtilities::MurmurHashBytes(nullptr, 0));
}

FString FVoxelMessageToken_GraphCallstack::ToString() const
{
	return TEXT("\nCallstack: ") + (Callstack ? Callstack->ToString() : FString());
}
