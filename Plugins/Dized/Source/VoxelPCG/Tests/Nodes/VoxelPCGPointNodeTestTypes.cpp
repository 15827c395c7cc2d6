/*
 * Answers queries with values that tests register by key, and logs for each run the point set and
 * extended bounds its query carried; both stores are static, so all nodes and graphs share them.
 */
#include "VoxelPCGPointNodeTestTypes.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Runtime/VoxelGraphQuery.h"

TMap<int32, FVoxelRuntimePinValue> FVoxelPCGTestNode_Value::Registry;
TArray<FVoxelPCGTestValueRun> FVoxelPCGTestNode_Value::Runs;

void FVoxelPCGTestNode_Value::Compute(FVoxelGraphQuery& Query) const
{
	FVoxelPCGTestValueRun& Run = Runs.Emplace_GetRef();
	Run.Key = Key;
	if (const FVoxelGraphParameters::FPointSet* Points = Query.FindParameter<FVoxelGraphParameters::FPointSet>())
	{
		Run.PointSet = Points->PointSet;
	}
	if (const FVoxelGraphParameters::FPointSetChunkBounds* Bounds = Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>())
	{
		Run.bHasExtendedBounds = Bounds->bHasExtendedBounds;
		Run.ExtendedMin = Bounds->ExtendedBounds.Min;
		Run.ExtendedMax = Bounds->ExtendedBounds.Max;
	}
	const FVoxelRuntimePinValue* Value = Registry.Find(Key);
	// The run is logged by now, so an unregistered key still leaves its trace.
	if (ValuePin.ValueSlotIndex == -1 || !Value)
	{
		return;
	}
	// A copy, so that setting the pin's type leaves the registered value as it was.
	FVoxelRuntimePinValue Result = *Value;
	Result.SetType(ValuePin.Type);
	Query.Values[ValuePin.ValueSlotIndex] = MoveTemp(Result);
}
