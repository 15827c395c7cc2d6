/*
 * Runs nodes on demand and moves values between them through the slots of a query. An input asks
 * its producer to compute, the producer stores its outputs in Query.Values, and the input reads
 * them back from there. Work is queued on the context, so a value may be read once the tasks that
 * produce it have run.
 */
#include "Nodes/VoxelNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Buffers/VoxelBuffer.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

void FVoxelNode::Execute(FVoxelGraphQuery& Query, int32) const
{
	if (Query.ComputedNodes[NodeIndex])
	{
		return;
	}
	// Set before Compute, so that a request arriving while the node is still computing does not
	// start it again.
	Query.ComputedNodes.Set(NodeIndex, true);
	Compute(Query);
	// Queued instead of called, since Compute may leave its outputs to tasks that have not run
	// yet.
	Query.Context.QueueTask([this, &Query] { FillMissingOutputs(Query); });
}

void FVoxelNode::FillMissingOutputs(FVoxelGraphQuery& Query) const
{
	for (const FVoxelOutputPinRef* PinRef : OutputPinRefs)
	{
		// An output nobody links to has no slot.
		if (PinRef->ValueSlotIndex == -1)
		{
			continue;
		}
		FVoxelRuntimePinValue& Value = Query.Values[PinRef->ValueSlotIndex];
		if (Value.IsValid())
		{
			continue;
		}
		Value = FVoxelRuntimePinValue(PinRef->Type);
		if (PinRef->Type.IsBuffer() || PinRef->Type.GetInternalType() == EVoxelPinInternalType::Struct)
		{
			Value.InitializeDefaultStruct();
		}
	}
}

void FVoxelNode::RaiseBufferSizeError() const
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Inputs have different buffer sizes"), FVoxelMessageToken_NodeRef::Make(NodeRef));
}

bool FVoxelInputPinRef::NeedsCompute(const FVoxelGraphQuery& Query) const
{
	// A slot of -1 means an unlinked input, which has no producer to look up. Pins executed on
	// request ask again each time, as the computed flag covers a whole node and not a single pin.
	return ProducerValueSlotIndex != -1 &&
		(EnumHasAnyFlags(Metadata, EVoxelPinMetadataFlags::ExecutePinOnRequest) || !Query.ComputedNodes[ProducerNodeIndex]);
}

void FVoxelInputPinRef::ComputeUpstream(FVoxelGraphQuery& Query) const
{
	if (EnumHasAnyFlags(Metadata, EVoxelPinMetadataFlags::ExecutePinOnRequest))
	{
		ProducerNode->ExecutePin(Query, ProducerValueSlotIndex);
	}
	else
	{
		ProducerNode->Execute(Query, ProducerValueSlotIndex);
	}
}

void FVoxelInputPinRef::QueueComputeUpstream(FVoxelGraphQuery& Query) const
{
	// The task keeps the query by reference, so the query must live until it has run.
	Query.Context.QueueTask([this, &Query] { ComputeUpstream(Query); });
}

const FVoxelRuntimePinValue& FVoxelInputPinRef::GetValue(const FVoxelGraphQuery& Query) const
{
	return ProducerValueSlotIndex == -1 ? DefaultValue : Query.Values[ProducerValueSlotIndex];
}

FVoxelRuntimePinValue FVoxelInputPinRef::GetSynchronous(FVoxelGraphQuery& Query) const
{
	if (NeedsCompute(Query))
	{
		// Only what this call queues runs: draining the whole list from inside a task would
		// also run the caller's own pending tasks (its FillMissingOutputs among them) before
		// the caller has stored its outputs.
		FVoxelGraphContext& Context = Query.Context;
		QueueComputeUpstream(Query);
		Context.RunTasksUntil(Context.GetTaskInsertPoint()->Next);
	}

	FVoxelRuntimePinValue Value = GetValue(Query);
	const FVoxelBuffer* Buffer = Value.GetBuffer();
	if (!Buffer || Type.IsBufferArray())
	{
		return Value;
	}

	int32 NumPositions = -1;
	if (const FVoxelGraphParameters::FPosition2D* Position2D = Query.FindParameter<FVoxelGraphParameters::FPosition2D>())
	{
		NumPositions = Position2D->Num();
	}
	else if (const FVoxelGraphParameters::FPosition3D* Position3D = Query.FindParameter<FVoxelGraphParameters::FPosition3D>())
	{
		NumPositions = Position3D->Num();
	}
	const int32 Num = Buffer->Num();
	// A single element serves all positions, and without positions there is nothing to compare
	// with. For 32 positions, buffers of 1 or 32 pass, while 16 raises the error and yields a
	// default buffer.
	if (NumPositions == -1 || Num == 1 || Num == NumPositions)
	{
		return Value;
	}

	Node->RaiseBufferSizeError();
	const FVoxelPinType InnerType = Value.GetType().GetInnerType();
	// Replaces the returned copy alone; the slot keeps its value, so another read reports the
	// error again.
	FVoxelRuntimePinValue Default = FVoxelRuntimePinValue(InnerType.GetBufferType());
	Default.InitializeDefaultStruct();
	return Default;
}
