/*
 * Runs a volume graph along a spline as a stamp. The stamp side exposes its graph, parameter
 * overrides and required spline component; the runtime side evaluates the graph. Initialize builds
 * the evaluator and captures the spline, PostInitialize then reads the outputs that hold for the
 * whole stamp and widens the segment boxes, and the apply methods evaluate the per-position pins
 * for a query. PostInitialize and the apply methods use the evaluator without testing it, so they
 * rely on an Initialize that returned true.
 */
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"
#include "Stamps/Splines/VoxelSplineStampEvaluation.h"
#include "Stamps/Graphs/VoxelGraphStampEnvironment.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "UObject/UnrealType.h"

void FVoxelVolumeSplineStamp::FixupProperties()
{
	FVoxelVolumeStamp::FixupProperties();
	FixupParameterOverrides();
}

void FVoxelVolumeSplineStamp::FixupComponents(const IVoxelStampComponentInterface& Interface)
{
	VoxelSplineStamp::FixupSplineMetadata(Graph, Interface);
}

UObject* FVoxelVolumeSplineStamp::GetAsset() const
{
	return Graph;
}

TArray<UClass*> FVoxelVolumeSplineStamp::GetRequiredComponents() const
{
	return {UVoxelSplineComponent::StaticClass()};
}

TSharedPtr<IVoxelParameterOverridesOwner> FVoxelVolumeSplineStamp::GetOwnerSharedPtr() const
{
	// The result points at this stamp but shares the reference count of whatever WeakSelf pins, so
	// holding it keeps that owner alive.
	return TSharedPtr<IVoxelParameterOverridesOwner>(WeakSelf.Weak.Pin(), const_cast<FVoxelVolumeSplineStamp*>(this));
}

UVoxelGraph* FVoxelVolumeSplineStamp::GetGraph() const
{
	return Graph;
}

FProperty* FVoxelVolumeSplineStamp::GetParameterOverridesProperty() const
{
	// Looked up by name once and then cached. The text has to match the reflected member's name,
	// or the lookup gives null.
	static FProperty* const Property = FindFProperty<FProperty>(StaticStruct(), TEXT("ParameterOverrides"));
	return Property;
}

bool FVoxelVolumeSplineStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	if (!VolumeSplineStamp->Graph)
	{
		return false;
	}
	// The runtime owns its copy: building the environment may reconcile its overrides.
	FVoxelVolumeSplineStamp& Stamp = const_cast<FVoxelVolumeSplineStamp&>(*VolumeSplineStamp);
	const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateVolumeStampEnvironment(Stamp, Stamp, *this, DependencyCollector);
	if (!Environment)
	{
		return false;
	}
	Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputVolumeSpline::StaticStruct(), Environment.ToSharedRef());
	// The && order matters: the spline is captured only once the evaluator is known to be valid.
	return Evaluator.IsValid() && VoxelSplineStamp::CaptureSpline(*this);
}

bool FVoxelVolumeSplineStampRuntime::PostInitialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelOutputNode_OutputVolumeSpline& Output = Evaluator.GetNode<FVoxelOutputNode_OutputVolumeSpline>();
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
	// No positions or layer query are added to this query, so the pins read from it give one value
	// for the whole stamp.
	FVoxelGraphQuery& Query = Context->MakeQuery();

	MaxWidth = Output.MaxWidthPin.GetSynchronous(Query).Get<float>();
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::CreateFromGraph(VolumeSplineStamp->MetadataOverrides, VoxelGraphStamp::EvaluateMetadataPins(Output, Query), static_cast<const UObject*>(VolumeSplineStamp->Graph.Get()));

	VoxelSplineStamp::ApplyStampOverrides<UVoxelVolumeLayer, FVoxelVolumeLayerObject, EVoxelVolumeBlendMode>(static_cast<FVoxelVolumeStamp&>(GetMutableStamp()), Output, Query);

	// Widens the boxes in place, so a second run would widen them again. With an axis from 0 to
	// 10, a width of 2 gives -2 to 12; a width of -6 gives 6 to 4, which is out of order and
	// collapses to 5 to 5.
	for (FVoxelSplineSegment& Segment : Segments)
	{
		FVoxelBox& Bounds = Segment.Bounds;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			Bounds.Min[Axis] -= MaxWidth;
			Bounds.Max[Axis] += MaxWidth;
			// A negative width shrinks the box no further than its centre.
			if (Bounds.Min[Axis] > Bounds.Max[Axis])
			{
				const double Centre = (Bounds.Min[Axis] + Bounds.Max[Axis]) / 2.;
				Bounds.Min[Axis] = Centre;
				Bounds.Max[Axis] = Centre;
			}
		}
	}
	return true;
}

FVoxelBox FVoxelVolumeSplineStampRuntime::GetLocalBounds() const
{
	return VoxelSplineStamp::GetLocalBounds(*this);
}

FVoxelStampLocalBounds FVoxelVolumeSplineStampRuntime::GetAllLocalBounds() const
{
	return VoxelSplineStamp::GetAllLocalBounds(*this);
}

bool FVoxelVolumeSplineStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
{
	return VoxelSplineStamp::IsSameData(*this, Other, OutLocalBounds);
}

int32 FVoxelVolumeSplineStampRuntime::GetDataOffset() const
{
	// Byte distance from the start of this runtime to its VolumeSplineStamp member, measured on
	// the live object. It stays right when members are added or reordered, which a fixed number
	// would not.
	return int32(reinterpret_cast<const uint8*>(&VolumeSplineStamp) - reinterpret_cast<const uint8*>(this));
}

// Evaluates the distance pin alone; alpha and metadata are handled in ApplySparse.
void FVoxelVolumeSplineStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	if (VoxelSplineStamp::SkipUnlessShaping(*this, Query))
	{
		return;
	}
	const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	// MakeGraphQuery fills this and returns a reference to a query made from it, so the context
	// has to be declared out here and outlive the pin evaluation below.
	TUniquePtr<FVoxelGraphContext> Context;
	FVoxelGraphQuery& GraphQuery = VoxelSplineStamp::MakeGraphQuery<FVoxelGraphParameters::FVolumeQuery, FVoxelGraphParameters::FPosition3D>(*this, Query, Payload, Positions, false, Context);
	const FVoxelRuntimePinValue Distances = Evaluator.GetNode<FVoxelOutputNode_OutputVolumeSpline>().DistancePin.GetSynchronous(GraphQuery);
	FVoxelStampUtilities::BlendDistances(*this, Query, Payload, Distances.Get<FVoxelFloatBuffer>());
}

// Has no early exit like the one in ApplyBulk, since a stamp that leaves the shape alone can still
// have metadata to write. MetadataOverrides is dereferenced, so PostInitialize must have run.
void FVoxelVolumeSplineStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	const FVoxelOutputNode_OutputVolumeSpline& Output = Evaluator.GetNode<FVoxelOutputNode_OutputVolumeSpline>();
	const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	TUniquePtr<FVoxelGraphContext> Context;
	FVoxelGraphQuery& GraphQuery = VoxelSplineStamp::MakeGraphQuery<FVoxelGraphParameters::FVolumeQuery, FVoxelGraphParameters::FPosition3D>(*this, Query, Payload, Positions, false, Context);
	FVoxelStampUtilities::ApplyDistancesSparse(*this, Query, Payload, *MetadataOverrides, &GraphQuery, VoxelSplineStamp::MakeSparseOutputs(Output, Output.DistancePin, Output.AlphaPin, GraphQuery), Positions);
}

FVoxelVolumeSplineStampRef::FVoxelVolumeSplineStampRef()
{
	// Takes over the holder of a temporary reference, so a default-constructed reference already
	// holds a default volume spline stamp.
	Holder = FVoxelStampRef(FVoxelVolumeSplineStamp()).Holder;
}

FVoxelVolumeSplineInstancedStampRef::FVoxelVolumeSplineInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelVolumeSplineStamp()).Holder;
}
