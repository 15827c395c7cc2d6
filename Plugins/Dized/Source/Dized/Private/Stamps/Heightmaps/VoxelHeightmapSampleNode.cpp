/*
 * Samples a heightmap inside a voxel graph and writes the results to the node's output pins.
 * Compute queues whatever inputs still need computing and then a task; that task runs Evaluate,
 * which reads the inputs, turns the outputs in use into a request and hands it to
 * SampleVoxelHeightmap. A ValueSlotIndex of -1 marks an output that is neither requested nor
 * stored.
 */
#include "Stamps/Heightmaps/VoxelHeightmapSampleNode.h"
#include "Stamps/Heightmaps/VoxelHeightmapSampling.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelRuntimePinValue&& Value)
	{
		// The value takes the pin's declared type before it is stored. ValueSlotIndex indexes
		// Values directly, so callers must rule out -1 first.
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}
}

void FVoxelNode_SampleHeightmap::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef* Pin : {&HeightmapPin, &PositionPin, &UseBicubicPin})
	{
		if (Pin->NeedsCompute(Query))
		{
			Pin->QueueComputeUpstream(Query);
		}
	}
	// Evaluate is not called directly, because the inputs queued above may not hold values yet.
	// The task captures Query by reference, so the query has to outlive it.
	Query.Context.QueueTask([this, &Query] { Evaluate(Query); });
}

void FVoxelNode_SampleHeightmap::Evaluate(FVoxelGraphQuery& Query) const
{
	const FVoxelRuntimePinValue HeightmapValue = HeightmapPin.GetValue(Query);
	// The struct type is compared before Get, so a pin that holds something else is reported as
	// unassigned.
	const FVoxelHeightmapRef* Heightmap = HeightmapValue.GetStruct() == FVoxelHeightmapRef::StaticStruct() ? &HeightmapValue.Get<FVoxelHeightmapRef>() : nullptr;
	if (!Heightmap || !Heightmap->HeightData)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: heightmap is not assigned"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
		return;
	}
	const FVoxelRuntimePinValue PositionValue = PositionPin.GetValue(Query);
	const FVoxelBuffer* PositionBuffer = PositionValue.GetBuffer();
	if (!PositionBuffer || !PositionBuffer->GetStruct()->IsChildOf(FVoxelVector2DBuffer::StaticStruct()))
	{
		return;
	}
	const FVoxelRuntimePinValue UseBicubicValue = UseBicubicPin.GetValue(Query);

	FVoxelHeightmapSampleRequest Request;
	Request.bHeight = HeightPin.ValueSlotIndex != -1;
	Request.bSurfaceTypes = SurfaceTypePin.ValueSlotIndex != -1;
	Request.bSurfaceTypeBuffer = true;
	// A value that is not a bool counts as false.
	Request.bUseBicubic = UseBicubicValue.GetType().GetInternalType() == EVoxelPinInternalType::Bool && UseBicubicValue.Get<bool>();
	for (const FMetadataPin& Pin : MetadataPins)
	{
		if (Pin.PinRef.ValueSlotIndex != -1)
		{
			Request.Metadatas.Add(Pin.Metadata);
		}
	}
	TOptional<FVoxelHeightmapSamples> Samples = SampleVoxelHeightmap(*Heightmap, static_cast<const FVoxelVector2DBuffer&>(*PositionBuffer), Request);
	if (!Samples)
	{
		RaiseBufferSizeError();
		return;
	}
	if (Request.bHeight)
	{
		StoreOutput(Query, HeightPin, FVoxelRuntimePinValue::Make(MoveTemp(Samples->Heights)));
	}
	if (Request.bSurfaceTypes && Samples->SurfaceTypeBuffer)
	{
		StoreOutput(Query, SurfaceTypePin, FVoxelRuntimePinValue::Make(MoveTemp(*Samples->SurfaceTypeBuffer)));
	}
	for (const FMetadataPin& Pin : MetadataPins)
	{
		if (Pin.PinRef.ValueSlotIndex == -1)
		{
			continue;
		}
		if (const TSharedRef<FVoxelBuffer>* Buffer = Samples->Metadatas.Find(Pin.Metadata.Index))
		{
			StoreOutput(Query, Pin.PinRef, FVoxelRuntimePinValue::Make(MoveTemp(**Buffer)));
		}
	}
}
