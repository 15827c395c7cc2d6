/*
 * Queues a task that copies the input pin's value to the output pin unchanged.
 */
#include "Nodes/VoxelNode_ValueDebug.h"
#include "Nodes/VoxelNodeValueUtilities.h"

void FVoxelNode_ValueDebug::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(InPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		VoxelNodeValues::Store(Query, OutPin, InPin.GetValue(Query));
	});
}
