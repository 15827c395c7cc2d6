/*
 * Evaluates the data input at other positions: the position buffer replaces the 3D position
 * parameter of a cloned query, and the result lands in the original query. The tasks nest because
 * the clone needs the position first and the data is read after the clone's upstream work.
 */
#include "Nodes/VoxelNode_OverrideDownstreamPosition.h"
#include "Nodes/VoxelNodeBufferInputs.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Runtime/VoxelPositionParameters.h"

using namespace VoxelNodeBufferInputs;

void FVoxelNode_OverrideDownstreamPosition::Compute(FVoxelGraphQuery& Query) const
{
	// Data is computed only in the clone, at the given positions.
	QueueUpstream(PositionPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelVectorBuffer* Position = FindBuffer<FVoxelVectorBuffer>(PositionPin.GetValue(Query));
		if (!Position)
		{
			return;
		}
		FVoxelGraphQuery& Clone = Query.CloneQuery();
		Clone.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(*Position);

		QueueUpstream(DataPin, Clone);
		Clone.Context.QueueTask([this, &Query, &Clone]
		{
			if (OutDataPin.ValueSlotIndex == -1)
			{
				return;
			}
			// Copied, so that retyping it leaves the clone's value alone.
			FVoxelRuntimePinValue Value = DataPin.GetValue(Clone);
			if (!Value.IsValid())
			{
				return;
			}
			Value.SetType(OutDataPin.Type);
			Query.Values[OutDataPin.ValueSlotIndex] = MoveTemp(Value);
		});
	});
}
