/*
 * Connects a stamp that points to a volume graph with the shared graph stamp helpers. The stamp
 * side exposes its graph and parameter overrides; the runtime side sets up an evaluator, runs the
 * graph once for bounds and other one-time outputs, then forwards bulk and sparse queries to the
 * shared code. Initialize has to succeed before PostInitialize, which reads the evaluator.
 */
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Graphs/VoxelGraphStampEvaluation.h"

void FVoxelVolumeGraphStamp::FixupProperties()
{
	FVoxelVolumeStamp::FixupProperties();
	FixupParameterOverrides();
}

UObject* FVoxelVolumeGraphStamp::GetAsset() const
{
	return Graph;
}

TSharedPtr<IVoxelParameterOverridesOwner> FVoxelVolumeGraphStamp::GetOwnerSharedPtr() const
{
	return VoxelGraphStamp::MakeOwnerSharedPtr(*this);
}

UVoxelGraph* FVoxelVolumeGraphStamp::GetGraph() const
{
	return Graph;
}

FProperty* FVoxelVolumeGraphStamp::GetParameterOverridesProperty() const
{
	return VoxelGraphStamp::FindParameterOverridesProperty<FVoxelVolumeGraphStamp>();
}

bool FVoxelVolumeGraphStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	return VoxelGraphStamp::InitializeEvaluator(*this, DependencyCollector);
}

bool FVoxelVolumeGraphStampRuntime::PostInitialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelOutputNode_OutputVolume& Output = Evaluator.GetNode<FVoxelOutputNode_OutputVolume>();
	// Context owns the query made from it, so it has to stay alive until the last output has been
	// read.
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
	FVoxelGraphQuery& Query = Context->MakeQuery();

	Bounds = Output.BoundsPin.GetSynchronous(Query).Get<FVoxelBox>();
	// Returns false on unusable bounds before the other one-time outputs are applied. Bounds
	// already holds the rejected value by then.
	if (!VoxelGraphStamp::IsValidBounds(Bounds))
	{
		return false;
	}
	VoxelGraphStamp::ApplyOnceOutputs(*this, Output, Query);
	return true;
}

FVoxelBox FVoxelVolumeGraphStampRuntime::GetLocalBounds() const
{
	return Bounds;
}

int32 FVoxelVolumeGraphStampRuntime::GetDataOffset() const
{
	// Byte distance from the start of this runtime to VolumeGraphStamp: 64 if the stamp begins 64
	// bytes in.
	return int32(reinterpret_cast<const uint8*>(&VolumeGraphStamp) - reinterpret_cast<const uint8*>(this));
}

FVoxelVolumeGraphStampRef::FVoxelVolumeGraphStampRef()
{
	// A default reference starts out with a default volume graph stamp in its holder, so it
	// already has the right stamp type.
	Holder = FVoxelStampRef(FVoxelVolumeGraphStamp()).Holder;
}

FVoxelVolumeGraphInstancedStampRef::FVoxelVolumeGraphInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelVolumeGraphStamp()).Holder;
}

void FVoxelVolumeGraphStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	VoxelGraphStamp::ApplyBulk(*this, Query, Payload);
}

void FVoxelVolumeGraphStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	VoxelGraphStamp::ApplySparse(*this, Query, Payload);
}
