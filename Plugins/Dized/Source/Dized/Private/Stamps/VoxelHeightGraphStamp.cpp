/*
 * Runs a height graph as a stamp. Initialize creates the evaluator from the graph, and
 * PostInitialize reads the outputs that hold for the whole stamp: bounds, height range, metadata
 * and the layer and blend mode overrides. ApplyBulk and ApplySparse then evaluate the per-position
 * pins for a query, at stamp positions computed from its transform. The apply methods are const
 * and only read what the two earlier steps stored, so those steps must have succeeded first.
 */
#include "Stamps/VoxelHeightGraphStamp.h"
#include "Stamps/VoxelGraphStampEnvironment.h"
#include "Stamps/VoxelGraphStampEvaluation.h"
#include "Stamps/VoxelGraphStampOutputNodes.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampBlend.h"
#include "UObject/UnrealType.h"

void FVoxelHeightGraphStamp::FixupProperties()
{
	FVoxelHeightStamp::FixupProperties();
	FixupParameterOverrides();
	// Replaces a stored value past the end of the enum. If the last real entry were 2, the limit
	// would be 3: a stored 2 is kept and a stored 3 becomes Override.
	if (VoxelGraphStamp::IsOutsideEnum(StaticEnum<EVoxelHeightBlendMode>(), uint8(BlendMode)))
	{
		BlendMode = EVoxelHeightBlendMode::Override;
	}
}

UObject* FVoxelHeightGraphStamp::GetAsset() const
{
	return Graph;
}

TSharedPtr<IVoxelParameterOverridesOwner> FVoxelHeightGraphStamp::GetOwnerSharedPtr() const
{
	// Points at this stamp while sharing the reference count pinned from WeakSelf, so the owner
	// lives as long as the result is held.
	return TSharedPtr<IVoxelParameterOverridesOwner>(WeakSelf.Weak.Pin(), const_cast<FVoxelHeightGraphStamp*>(this));
}

UVoxelGraph* FVoxelHeightGraphStamp::GetGraph() const
{
	return Graph;
}

FProperty* FVoxelHeightGraphStamp::GetParameterOverridesProperty() const
{
	static FProperty* const Property = FindFProperty<FProperty>(StaticStruct(), TEXT("ParameterOverrides"));
	return Property;
}

bool FVoxelHeightGraphStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	if (!HeightGraphStamp->Graph)
	{
		return false;
	}
	// The runtime owns its copy: building the environment may reconcile its overrides.
	FVoxelHeightGraphStamp& Stamp = const_cast<FVoxelHeightGraphStamp&>(*HeightGraphStamp);
	const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateHeightStampEnvironment(Stamp, Stamp, *this, DependencyCollector);
	if (!Environment)
	{
		return false;
	}
	Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputHeight::StaticStruct(), Environment.ToSharedRef());
	// An unusable evaluator has to be reported here, because the later methods call GetNode on it
	// without a test.
	return Evaluator.IsValid();
}

bool FVoxelHeightGraphStampRuntime::PostInitialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelOutputNode_OutputHeight& Output = Evaluator.GetNode<FVoxelOutputNode_OutputHeight>();
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
	FVoxelGraphQuery& Query = Context->MakeQuery();

	Bounds = Output.BoundsPin.GetSynchronous(Query).Get<FVoxelBox2D>();
	HeightRange = Output.HeightRangePin.GetSynchronous(Query).Get<FVoxelFloatRange>();
	// Only an override stamp's heights are relative to what lies below; the graph's own blend-mode
	// override does not count.
	bRelativeHeightRange = HeightGraphStamp->BlendMode == EVoxelHeightBlendMode::Override && Output.RelativeHeightRangePin.GetSynchronous(Query).Get<bool>();

	// Refuses a box that is not finite, has Min above Max or is all zero, which is what an unset
	// pin gives. A box from (5, 5) to (5, 5) has no area but still passes. Leaving here also means
	// that no metadata is built and no override is applied for a refused stamp.
	if (!VoxelGraphStamp::IsValidBounds(Bounds))
	{
		return false;
	}
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::CreateFromGraph(HeightGraphStamp->MetadataOverrides, VoxelGraphStamp::EvaluateMetadataPins(Output, Query), static_cast<const UObject*>(HeightGraphStamp->Graph.Get()));

	// The overrides below are written to the stamp held by this runtime, so they replace the
	// values set by the user for this runtime alone.
	FVoxelHeightStamp& Stamp = static_cast<FVoxelHeightStamp&>(GetMutableStamp());
	Stamp.bDisableEditingLayers = Output.EnableLayerOverridePin.GetSynchronous(Query).Get<bool>();
	Stamp.bDisableEditingBlendMode = Output.EnableBlendModeOverridePin.GetSynchronous(Query).Get<bool>();
	if (Stamp.bDisableEditingLayers)
	{
		// Cast gives null when the override resolves to nothing or to another kind of layer, so
		// Layer can be null after this. The additional layers are dropped as well, which leaves
		// the graph's layer as the only target.
		Stamp.Layer = Cast<UVoxelHeightLayer>(Output.LayerOverridePin.GetSynchronous(Query).Get<FVoxelHeightLayerObject>().Layer.Resolve());
		Stamp.AdditionalLayers.Empty();
	}
	// Has to stay below the bRelativeHeightRange line: once BlendMode is replaced, that test would
	// see the graph's choice instead of the stamp's own.
	if (Stamp.bDisableEditingBlendMode)
	{
		Stamp.BlendMode = EVoxelHeightBlendMode(Output.BlendModeOverridePin.GetSynchronous(Query).Get<uint8>());
	}
	return true;
}

FVoxelBox FVoxelHeightGraphStampRuntime::GetLocalBounds() const
{
	// X and Y come from the 2D bounds and Z from the height range. Bounds from (0, 0) to (100, 50)
	// with heights from -10 to 20 give a box from (0, 0, -10) to (100, 50, 20).
	return FVoxelBox(
		FVector(Bounds.Min.X, Bounds.Min.Y, double(HeightRange.Min)),
		FVector(Bounds.Max.X, Bounds.Max.Y, double(HeightRange.Max)));
}

int32 FVoxelHeightGraphStampRuntime::GetDataOffset() const
{
	// Measured on the live object, so it follows the member if the class layout changes.
	return int32(reinterpret_cast<const uint8*>(&HeightGraphStamp) - reinterpret_cast<const uint8*>(this));
}

FVoxelHeightGraphStampRef::FVoxelHeightGraphStampRef()
{
	// A default-constructed reference starts with a default height graph stamp instead of an empty
	// holder.
	Holder = FVoxelStampRef(FVoxelHeightGraphStamp()).Holder;
}

FVoxelHeightGraphInstancedStampRef::FVoxelHeightGraphInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightGraphStamp()).Holder;
}

void FVoxelHeightGraphStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
{
	if (!AffectsShape())
	{
		// An override hides what lies below even when it writes no heights: the stamps below
		// still write theirs.
		if (IsOverride() && Query.PreviousStamps && Query.PreviousStamps->HeightBulk)
		{
			// The query is const and is passed by the caller, so the change is made on a copy.
			// Clearing PreviousStamps keeps the stamps below from being handed themselves as their
			// own predecessors.
			FVoxelHeightBulkQuery Below = Query;
			Below.PreviousStamps = nullptr;
			Query.PreviousStamps->HeightBulk(Below);
		}
		return;
	}

	const FVoxelDoubleVector2DBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Query.Query->DependencyCollector);
	FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
	// Stores the addresses of the layer query and of Payload, not copies. Both belong to the
	// caller and stay valid for the whole evaluation.
	VoxelGraphStamp::AddQueryParameters<FVoxelGraphParameters::FHeightQuery, FVoxelHeightTransform, FVoxelGraphParameters::FPosition2D>(GraphQuery, *Query.Query, Payload, Query.PreviousStamps, Positions);

	const FVoxelRuntimePinValue Heights = Evaluator.GetNode<FVoxelOutputNode_OutputHeight>().HeightPin.GetSynchronous(GraphQuery);
	FVoxelStampUtilities::BlendHeights(*this, Query, Payload, Heights.Get<FVoxelFloatBuffer>(), Positions);
}

void FVoxelHeightGraphStampRuntime::ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const
{
	const FVoxelOutputNode_OutputHeight& Output = Evaluator.GetNode<FVoxelOutputNode_OutputHeight>();
	const FVoxelDoubleVector2DBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Query.Query->DependencyCollector);
	FVoxelGraphQuery& GraphQuery = Context->MakeQuery();
	VoxelGraphStamp::AddQueryParameters<FVoxelGraphParameters::FHeightQuery, FVoxelHeightTransform, FVoxelGraphParameters::FPosition2D>(GraphQuery, *Query.Query, Payload, Query.PreviousStamps, Positions);

	// Connected pins are passed on as callbacks, so the graph runs for a pin only when the helper
	// asks for it. The callbacks refer to GraphQuery and Output on this stack frame, so Outputs
	// must not be kept after the call.
	FVoxelStampOutputs Outputs;
	Outputs.GetValues = [&] { return Output.HeightPin.GetSynchronous(GraphQuery).Get<FVoxelFloatBuffer>(); };
	VoxelGraphStamp::SetSurfaceTypes(Outputs, Output.SurfaceTypePin, GraphQuery);
	VoxelGraphStamp::SetMetadata(Outputs, Output, GraphQuery);
	// An unconnected alpha is one constant and needs no evaluation per position. The else branch
	// also takes an unconnected pin whose default cannot be read as a single float.
	if (const TOptional<float> Alpha = VoxelGraphStamp::GetUnconnectedFloat(Output.AlphaPin))
	{
		Outputs.AlphaDefault = *Alpha;
	}
	else
	{
		Outputs.GetAlphas = [&] { return Output.AlphaPin.GetSynchronous(GraphQuery).Get<FVoxelFloatBuffer>(); };
	}
	FVoxelStampUtilities::ApplyHeightsSparse(*this, Query, Payload, *MetadataOverrides, &GraphQuery, Outputs, Positions);
}
