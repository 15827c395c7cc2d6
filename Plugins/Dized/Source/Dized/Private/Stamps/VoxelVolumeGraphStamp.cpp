/*
 * Evaluates a volume graph as a stamp. Initialize builds the evaluator, and PostInitialize then
 * runs the output node once for the bounds, the metadata overrides and any layer or blend mode the
 * graph imposes. ApplyBulk and ApplySparse later evaluate the same node at the query's positions
 * and leave the blending to FVoxelStampUtilities. All of these fetch the node from the evaluator,
 * so Initialize must have succeeded first.
 */
#include "Stamps/VoxelVolumeGraphStamp.h"
#include "Stamps/VoxelGraphStampEnvironment.h"
#include "Stamps/VoxelGraphStampEvaluation.h"
#include "Stamps/VoxelGraphStampOutputNodes.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampBlend.h"
#include "UObject/UnrealType.h"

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
	// Shares ownership with the pinned pointer but points at this object's owner interface, so
	// holding the result keeps the stamp alive. The cast is needed because the method is const and
	// the interface pointer is not.
	return TSharedPtr<IVoxelParameterOverridesOwner>(WeakSelf.Weak.Pin(), const_cast<FVoxelVolumeGraphStamp*>(this));
}

UVoxelGraph* FVoxelVolumeGraphStamp::GetGraph() const
{
	return Graph;
}

FProperty* FVoxelVolumeGraphStamp::GetParameterOverridesProperty() const
{
	// Found by name through reflection on the first call and kept for later ones. The text must
	// match the property's name, or the lookup gives null.
	static FProperty* const Property = FindFProperty<FProperty>(StaticStruct(), TEXT("ParameterOverrides"));
	return Property;
}

bool FVoxelVolumeGraphStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	if (!VolumeGraphStamp->Graph)
	{
		return false;
	}
	FVoxelVolumeGraphStamp& Stamp = const_cast<FVoxelVolumeGraphStamp&>(*VolumeGraphStamp);
	const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateVolumeStampEnvironment(Stamp, Stamp, *this, DependencyCollector);
	if (!Environment)
	{
		return false;
	}
	Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputVolume::StaticStruct(), Environment.ToSharedRef());
	// An invalid evaluator counts as failure, since later calls use it without checking.
	return Evaluator.IsValid();
}

bool FVoxelVolumeGraphStampRuntime::PostInitialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelOutputNode_OutputVolume& Output = Evaluator.GetNode<FVoxelOutputNode_OutputVolume>();
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
	FVoxelGraphQuery& Query = Context->MakeQuery();

	Bounds = Output.BoundsPin.GetSynchronous(Query).Get<FVoxelBox>();
	// Tested before the stamp is written to, so a graph with unusable bounds fails without
	// changing the stamp's layers or blend mode.
	if (!VoxelGraphStamp::IsValidBounds(Bounds))
	{
		return false;
	}
	// Combines the stamp's own overrides with the values of the graph's metadata pins. ApplySparse
	// dereferences the result without a check, so it has to be set here.
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::CreateFromGraph(VolumeGraphStamp->MetadataOverrides, VoxelGraphStamp::EvaluateMetadataPins(Output, Query), static_cast<const UObject*>(VolumeGraphStamp->Graph.Get()));

	FVoxelVolumeStamp& Stamp = static_cast<FVoxelVolumeStamp&>(GetMutableStamp());
	// The two flags come from the graph and do double duty: they mark the stamp's properties as
	// not editable and choose below whether the graph's values replace them.
	Stamp.bDisableEditingLayers = Output.EnableLayerOverridePin.GetSynchronous(Query).Get<bool>();
	Stamp.bDisableEditingBlendMode = Output.EnableBlendModeOverridePin.GetSynchronous(Query).Get<bool>();
	if (Stamp.bDisableEditingLayers)
	{
		// The cast gives null when the override does not resolve to a volume layer, and the
		// stamp's own layer is replaced even then.
		Stamp.Layer = Cast<UVoxelVolumeLayer>(Output.LayerOverridePin.GetSynchronous(Query).Get<FVoxelVolumeLayerObject>().Layer.Resolve());
		// The graph's layer is meant to be the only one, so the user's additional layers go too.
		Stamp.AdditionalLayers.Empty();
	}
	if (Stamp.bDisableEditingBlendMode)
	{
		Stamp.BlendMode = EVoxelVolumeBlendMode(Output.BlendModeOverridePin.GetSynchronous(Query).Get<uint8>());
	}
	return true;
}

FVoxelBox FVoxelVolumeGraphStampRuntime::GetLocalBounds() const
{
	return Bounds;
}

int32 FVoxelVolumeGraphStampRuntime::GetDataOffset() const
{
	// Distance in bytes from the start of the runtime to its stamp member: a member 64 bytes in
	// gives 64.
	return int32(reinterpret_cast<const uint8*>(&VolumeGraphStamp) - reinterpret_cast<const uint8*>(this));
}

FVoxelVolumeGraphStampRef::FVoxelVolumeGraphStampRef()
{
	// Starts the reference with a default graph stamp instead of leaving it empty.
	Holder = FVoxelStampRef(FVoxelVolumeGraphStamp()).Holder;
}

FVoxelVolumeGraphInstancedStampRef::FVoxelVolumeGraphInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelVolumeGraphStamp()).Holder;
}

void FVoxelVolumeGraphStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	if (!AffectsShape())
	{
		// A stamp that does not affect the shape has no distances to blend. An override stamp can
		// still carry the stamps before it as a callback, which must run here or their distances
		// would be missing from the query.
		if (IsOverride() && Query.PreviousStamps && Query.PreviousStamps->VolumeBulk)
		{
			FVoxelVolumeBulkQuery Below = Query;
			// Cleared in the copy, so the earlier stamps are not handed the callback that is
			// running them.
			Below.PreviousStamps = nullptr;
			Query.PreviousStamps->VolumeBulk(Below);
		}
		return;
	}

	const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	// Owns the graph query made from it, so it must stay alive until the last pin has been
	// evaluated.
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Query.Query->DependencyCollector);
	FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
	VoxelGraphStamp::AddQueryParameters<FVoxelGraphParameters::FVolumeQuery, FVoxelVolumeTransform, FVoxelGraphParameters::FPosition3D>(GraphQuery, *Query.Query, Payload, Query.PreviousStamps, Positions);

	// Only the distance pin is read; surface types, metadata and alpha matter to sparse queries
	// alone.
	const FVoxelRuntimePinValue Distances = Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().DistancePin.GetSynchronous(GraphQuery);
	FVoxelStampUtilities::BlendDistances(*this, Query, Payload, Distances.Get<FVoxelFloatBuffer>());
}

void FVoxelVolumeGraphStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	// There is no early return on AffectsShape as in ApplyBulk, because a stamp that leaves the
	// shape alone may still write surface types or metadata.
	const FVoxelOutputNode_OutputVolume& Output = Evaluator.GetNode<FVoxelOutputNode_OutputVolume>();
	const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Query.Query->DependencyCollector);
	FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
	VoxelGraphStamp::AddQueryParameters<FVoxelGraphParameters::FVolumeQuery, FVoxelVolumeTransform, FVoxelGraphParameters::FPosition3D>(GraphQuery, *Query.Query, Payload, Query.PreviousStamps, Positions);

	FVoxelStampOutputs Outputs;
	// Evaluated only when called. The lambda captures locals by reference, so Outputs must not be
	// kept beyond this call.
	Outputs.GetValues = [&] { return Output.DistancePin.GetSynchronous(GraphQuery).Get<FVoxelFloatBuffer>(); };
	VoxelGraphStamp::SetSurfaceTypes(Outputs, Output.SurfaceTypePin, GraphQuery);
	VoxelGraphStamp::SetMetadata(Outputs, Output, GraphQuery);
	// An unconnected pin has one value for all positions: a default of 0.5 sets AlphaDefault to
	// 0.5 and no alpha buffer is evaluated.
	if (const TOptional<float> Alpha = VoxelGraphStamp::GetUnconnectedFloat(Output.AlphaPin))
	{
		Outputs.AlphaDefault = *Alpha;
	}
	else
	{
		Outputs.GetAlphas = [&] { return Output.AlphaPin.GetSynchronous(GraphQuery).Get<FVoxelFloatBuffer>(); };
	}
	FVoxelStampUtilities::ApplyDistancesSparse(*this, Query, Payload, *MetadataOverrides, &GraphQuery, Outputs, Positions);
}
