/*
 * Pairs each metadata channel with one shared buffer, from filing through to the node's output
 * values. Outputs holds bare pointers to the buffers that Buffers owns, so this object has to
 * outlive the query writing through them.
 */
#include "Metadata/VoxelMetadataPinBuffers.h"
#include "Buffers/VoxelBuffer.h"
#include "Runtime/VoxelGraphQuery.h"

void FVoxelMetadataPinBuffers::Add(const FVoxelMetadataRef& Ref, const int32 Num)
{
	// A repeated channel keeps its first buffer, so a later call with another Num does not resize
	// it.
	if (!Ref.IsValid() || Buffers.Contains(Ref.Index))
	{
		return;
	}
	const TSharedRef<FVoxelBuffer> Buffer = Ref.MakeDefaultBuffer(Num);
	Refs.Add(Ref);
	Buffers.Add(Ref.Index, Buffer);
	Outputs.Add(Ref, &Buffer.Get());
}

void FVoxelMetadataPinBuffers::AddUsed(const TConstArrayView<FVoxelMetadataOutputPin> Pins, const int32 Num)
{
	for (const FVoxelMetadataOutputPin& Pin : Pins)
	{
		if (Pin.PinRef.ValueSlotIndex != -1)
		{
			Add(Pin.Metadata, Num);
		}
	}
}

const FVoxelMetadataOutputs* FVoxelMetadataPinBuffers::GetOutputs() const
{
	return Refs.IsEmpty() ? nullptr : &Outputs;
}

void FVoxelMetadataPinBuffers::Store(FVoxelGraphQuery& Query, const TConstArrayView<FVoxelMetadataOutputPin> Pins, const bool bCopy) const
{
	for (const FVoxelMetadataOutputPin& Pin : Pins)
	{
		const TSharedRef<FVoxelBuffer>* Buffer = Pin.PinRef.ValueSlotIndex != -1 ? Buffers.Find(Pin.Metadata.Index) : nullptr;
		if (!Buffer)
		{
			continue;
		}
		const TSharedRef<FVoxelBuffer> Source = bCopy ? FVoxelBuffer::MakeDeepCopy(**Buffer) : *Buffer;
		// This moves the contents out of the filed buffer unless it was copied, so without bCopy
		// the pins must name different channels.
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(*Source));
		Value.SetType(Pin.PinRef.Type);
		Query.Values[Pin.PinRef.ValueSlotIndex] = MoveTemp(Value);
	}
}
