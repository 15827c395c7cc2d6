/*
 * Delivers the value of a function's input to the nodes inside that function. Compute finds the
 * caller's pin by Guid and copies its value, or falls back to a default; with no caller it serves
 * previews only. QueueCopy and StoreValue do the copying, and RuntimeDefaultValue, prepared by
 * Initialize, is the last fallback before an error.
 */
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelCallFunctionNodes.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

void FVoxelNode_FunctionInput_WithDefaults::Initialize(FVoxelPinRefInitializer&)
{
	// Cleared first, so that initializing again with an invalid DefaultValue leaves no earlier
	// value behind.
	RuntimeDefaultValue = {};
	if (DefaultValue.IsValid())
	{
		RuntimeDefaultValue = FVoxelRuntimePinValue::MakeFromPinValue(GetPin(ValuePinName).Type, DefaultValue);
	}
}

// Does nothing when the output has no slot. Otherwise the copy is given this pin's own type, which
// may differ from the type of the value it came from.
void FVoxelNode_FunctionInput_WithDefaults::StoreValue(FVoxelGraphQuery& Query, const FVoxelRuntimePinValue& Value) const
{
	if (ValuePin.ValueSlotIndex == -1)
	{
		return;
	}
	FVoxelRuntimePinValue& Slot = Query.Values[ValuePin.ValueSlotIndex];
	Slot = Value;
	Slot.SetType(ValuePin.Type);
}

void FVoxelNode_FunctionInput_WithDefaults::QueueCopy(FVoxelGraphQuery& Query, const FVoxelInputPinRef& Pin, FVoxelGraphQuery& ReadQuery, const TSharedPtr<const FVoxelInputPinRef>& Holder) const
{
	if (Pin.NeedsCompute(ReadQuery))
	{
		Pin.QueueComputeUpstream(ReadQuery);
	}
	// Only the address is taken now; the value is read when the task runs, after the upstream
	// work. The storage must not move until then, and Holder keeps the caller's pin reference
	// alive for as long.
	const FVoxelRuntimePinValue* Value = &Pin.GetValue(ReadQuery);
	Query.Context.QueueTask([this, &Query, Value, Holder]
	{
		StoreValue(Query, *Value);
	});
}

void FVoxelNode_FunctionInput_WithDefaults::Compute(FVoxelGraphQuery& Query) const
{
	const auto Report = [this](const TCHAR* Format)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
	};
	if (Query.Caller)
	{
		const FVoxelNode* CallingNode = Query.Caller->CallingNode;
		const TSharedPtr<FVoxelInputPinRef>* Found = nullptr;
		if (CallingNode && CallingNode->GetStruct()->IsChildOf(FVoxelNode_CallFunction::StaticStruct()))
		{
			// The cast is valid only after the IsChildOf test. Any other caller leaves Found null
			// and ends in the error below.
			Found = static_cast<const FVoxelNode_CallFunction*>(CallingNode)->GuidToInputPinRef.Find(Guid);
		}
		if (!Found || !*Found)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: No matching input found on {1}"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()),
				FVoxelMessageToken_NodeRef::Make(CallingNode ? CallingNode->GetNodeRef() : FVoxelGraphNodeRef()));
			return;
		}
		const TSharedPtr<const FVoxelInputPinRef> CallerPin = *Found;

		const bool bIsLinked = CallerPin->ProducerValueSlotIndex != -1;
		if (!bIsLinked)
		{
			// For an unlinked pin the default node comes first, then the value on the caller's pin
			// if its type can have one, then RuntimeDefaultValue.
			if (bHasDefaultNode)
			{
				QueueCopy(Query, DefaultPin, Query);
				return;
			}
			if (!CallerPin->Type.HasPinDefaultValue())
			{
				if (RuntimeDefaultValue.IsValid())
				{
					StoreValue(Query, RuntimeDefaultValue);
				}
				else
				{
					Report(TEXT("{0}: No valid default value for input found"));
				}
				return;
			}
			// The value typed on the caller's pin, its default value.
		}

		// The caller's pin is read in a query of the calling graph with this query's parameters:
		// when a node of the function evaluates part of it over other positions, the caller's
		// value is computed again over those.
		FVoxelGraphQuery& CallingQuery = const_cast<FVoxelGraphQuery&>(*Query.Caller->CallingQuery);
		// With equal parameters the calling query itself is read, so values it already holds are
		// reused. The const_cast is needed because QueueCopy may compute upstream nodes in it.
		FVoxelGraphQuery* ReadQuery = &CallingQuery;
		if (CallingQuery.UniformParametersInUse != Query.UniformParametersInUse ||
			CallingQuery.BufferParametersInUse != Query.BufferParametersInUse)
		{
			ReadQuery = &Query.FindOrAddChildQuery(CallingQuery.CompiledGraph, CallingQuery.CompiledTerminalGraph, CallingQuery.Caller);
		}
		QueueCopy(Query, *CallerPin, *ReadQuery, CallerPin);
		return;
	}

	// Without a caller the function runs on its own, which is accepted only in a preview scene.
	if (!Query.Context.Environment.bIsPreviewScene)
	{
		Report(TEXT("{0}: No function call"));
		return;
	}
	// A preview value wins over the default node, which wins over the stored default.
	if (bHasPreviewNode)
	{
		QueueCopy(Query, PreviewPin, Query);
	}
	else if (bHasDefaultNode)
	{
		QueueCopy(Query, DefaultPin, Query);
	}
	else if (RuntimeDefaultValue.IsValid())
	{
		StoreValue(Query, RuntimeDefaultValue);
	}
	else
	{
		Report(TEXT("{0}: Input is NoDefault and there is no Set Preview Value node in this function"));
	}
}
