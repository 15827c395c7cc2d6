#include "Nodes/VoxelNode_Parameter.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

void FVoxelNode_Parameter::Compute(FVoxelGraphQuery& Query) const
{
	// The compiler's parameter check and the environment make both failures impossible unless
	// something upstream is broken: they are reported as internal errors.
	const FVoxelRuntimePinValue* Value = Query.Context.Environment.ParameterValues.Find(ParameterGuid);
	if (!Value)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT(" {0}: INTERNAL ERROR: Missing parameter"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
		return;
	}
	if (!(Value->GetType() == ValuePin.Type))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT(" {0}: INTERNAL ERROR: Invalid parameter type"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
		return;
	}
	if (ValuePin.ValueSlotIndex != -1)
	{
		FVoxelRuntimePinValue& Slot = Query.Values[ValuePin.ValueSlotIndex];
		Slot = *Value;
		Slot.SetType(ValuePin.Type);
	}
}
