/*
 * Hands prepared point sets to a test graph and logs each evaluation in static arrays, so a test
 * fills Sets before evaluating and reads Runs afterwards.
 */
#include "VoxelPCGNeighborTestTypes.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Runtime/VoxelGraphQuery.h"

TArray<TSharedPtr<const FVoxelPointSet>> FVoxelPCGTestNode_Points::Sets;
TArray<FVoxelPCGTestPointsRun> FVoxelPCGTestNode_Points::Runs;

void FVoxelPCGTestNode_Points::Compute(FVoxelGraphQuery& Query) const
{
	FVoxelPCGTestPointsRun& Run = Runs.Emplace_GetRef();
	Run.SetIndex = SetIndex;
	if (const FVoxelGraphParameters::FPointSetChunkBounds* Bounds = Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>())
	{
		Run.bHasChunkBounds = true;
		Run.ChunkBounds = Bounds->ChunkBounds;
		Run.bHasExtendedBounds = Bounds->bHasExtendedBounds;
		Run.ExtendedBounds = Bounds->ExtendedBounds;
	}
	// The run is already logged by now, so a pin without a value slot, a bad index or a null set
	// gives no value but still counts.
	if (OutPin.ValueSlotIndex == -1 || !Sets.IsValidIndex(SetIndex) || !Sets[SetIndex])
	{
		return;
	}
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), Sets[SetIndex].Get());
	Value.SetType(OutPin.Type);
	Run.Memory = Value.GetSharedStructMemory().Get();
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}
