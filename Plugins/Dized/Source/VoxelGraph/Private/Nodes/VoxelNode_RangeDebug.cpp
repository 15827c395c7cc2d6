/*
 * Passes its input value on to its output pin from a queued task, computing nothing itself.
 */
#include "Nodes/VoxelNode_RangeDebug.h"
#include "Nodes/VoxelNodeValueUtilities.h"

void FVoxelNode_RangeDebug::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(InPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		VoxelNodeValues::Store(Query, OutPin, InPin.GetValue(Query));
	});
}
