/*
 * Reports an error that names this node and carries the error pin's text, then passes the input
 * on.
 */
#include "Nodes/VoxelNode_RaiseError.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

void FVoxelNode_RaiseError::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(InPin, Query);
	VoxelNodeValues::Locate(ErrorPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& Error = ErrorPin.GetValue(Query);
		// Get<FName> is reached only for a name value; other types report the empty name, printed
		// as None.
		const FName Name = Error.GetType() == FVoxelPinType::Make<FName>() ? Error.Get<FName>() : FName();
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: {1}"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()), Name.ToString());
		VoxelNodeValues::Store(Query, OutPin, InPin.GetValue(Query));
	});
}
