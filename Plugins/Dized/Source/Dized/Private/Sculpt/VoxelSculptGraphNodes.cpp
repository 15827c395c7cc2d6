/*
 * Puts the values wired into the two preview nodes on a graph query as sculpt parameters, where
 * the getters of the sculpt function library look for them. Each node evaluates its pins in the
 * query, then adds its parameter and fills it.
 */
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "Sculpt/VoxelSculptGraphFunctionLibrary.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	// The pins are read before the value is added: what they compute sees no half-filled one.
	template <typename BufferType>
	BufferType Read(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		const FVoxelRuntimePinValue Value = Pin.GetSynchronous(Query);
		// An invalid pin value becomes an empty buffer, so the parameter is still added and its
		// forms still count as set.
		return Value.IsValid() ? Value.Get<BufferType>() : BufferType();
	}
}

void FVoxelPreviewDataNode_HeightSculptPreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	const FVoxelFloatBuffer Height = Read<FVoxelFloatBuffer>(HeightPin, Query);
	const FVoxelBoolBuffer IsValid = Read<FVoxelBoolBuffer>(IsValidPin, Query);
	FVoxelGraphParameters::FHeightSculpt& Sculpt = Query.AddParameter<FVoxelGraphParameters::FHeightSculpt>();
	Sculpt.Height.Set(Height);
	Sculpt.IsValid.Set(IsValid);
}

void FVoxelPreviewDataNode_VolumeSculptPreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	const FVoxelFloatBuffer Distance = Read<FVoxelFloatBuffer>(DistancePin, Query);
	Query.AddParameter<FVoxelGraphParameters::FVolumeSculpt>().Distance.Set(Distance);
}
