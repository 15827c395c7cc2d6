/*
 * Implements a height stamp driven by a spline and a graph: the stamp struct carries the settings,
 * and its runtime evaluates the graph. Initialize requires a graph, builds the environment and
 * evaluator, then captures the spline. PostInitialize reads the output pins that describe the
 * whole stamp, applies the graph's overrides and widens the segment bounds. ApplyBulk and
 * ApplySparse come after both steps: they evaluate the height pin at the query's positions and
 * hand the result to the shared blending helpers.
 */
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Splines/VoxelSplineStampEvaluation.h"
#include "Stamps/Graphs/VoxelGraphStampEnvironment.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "UObject/UnrealType.h"

void FVoxelHeightSplineStamp::FixupProperties()
{
	FVoxelHeightStamp::FixupProperties();
	FixupParameterOverrides();
}

void FVoxelHeightSplineStamp::FixupComponents(const IVoxelStampComponentInterface& Interface)
{
	VoxelSplineStamp::FixupSplineMetadata(Graph, Interface);
}

UObject* FVoxelHeightSplineStamp::GetAsset() const
{
	return Graph;
}

TArray<UClass*> FVoxelHeightSplineStamp::GetRequiredComponents() const
{
	return {UVoxelSplineComponent::StaticClass()};
}

TSharedPtr<IVoxelParameterOverridesOwner> FVoxelHeightSplineStamp::GetOwnerSharedPtr() const
{
	// An aliasing pointer: it shares the reference count of whatever WeakSelf pins, but points at
	// this stamp as the overrides owner.
	return TSharedPtr<IVoxelParameterOverridesOwner>(WeakSelf.Weak.Pin(), const_cast<FVoxelHeightSplineStamp*>(this));
}

UVoxelGraph* FVoxelHeightSplineStamp::GetGraph() const
{
	return Graph;
}

FProperty* FVoxelHeightSplineStamp::GetParameterOverridesProperty() const
{
	// Looked up by name once and kept in a static. The string must match the member's name, or the
	// lookup yields null.
	static FProperty* const Property = FindFProperty<FProperty>(StaticStruct(), TEXT("ParameterOverrides"));
	return Property;
}

bool FVoxelHeightSplineStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	if (!HeightSplineStamp->Graph)
	{
		return false;
	}
	// The runtime owns its copy: building the environment may reconcile its overrides.
	FVoxelHeightSplineStamp& Stamp = const_cast<FVoxelHeightSplineStamp&>(*HeightSplineStamp);
	const TSharedPtr<FVoxelGraphEnvironment> Environment = CreateHeightStampEnvironment(Stamp, Stamp, *this, DependencyCollector);
	if (!Environment)
	{
		return false;
	}
	Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputHeightSpline::StaticStruct(), Environment.ToSharedRef());
	// The short circuit matters: the spline is captured only once the evaluator is known to be
	// valid, and a failure of either fails the initialization.
	return Evaluator.IsValid() && VoxelSplineStamp::CaptureSpline(*this);
}

bool FVoxelHeightSplineStampRuntime::PostInitialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelOutputNode_OutputHeightSpline& Output = Evaluator.GetNode<FVoxelOutputNode_OutputHeightSpline>();
	// No positions are supplied here, so the pins read through this query give one value for the
	// stamp, not one per position. Context has to stay in scope as long as Query is used.
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
	FVoxelGraphQuery& Query = Context->MakeQuery();

	MaxWidth = Output.MaxWidthPin.GetSynchronous(Query).Get<float>();
	HeightRange = Output.HeightRangePin.GetSynchronous(Query).Get<FVoxelFloatRange>();
	// Only an override stamp's heights are relative to what lies below; the graph's own blend-mode
	// override does not count.
	bRelativeHeightRange = HeightSplineStamp->BlendMode == EVoxelHeightBlendMode::Override && Output.RelativeHeightRangePin.GetSynchronous(Query).Get<bool>();
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::CreateFromGraph(HeightSplineStamp->MetadataOverrides, VoxelGraphStamp::EvaluateMetadataPins(Output, Query), static_cast<const UObject*>(HeightSplineStamp->Graph.Get()));

	// Must follow the relative height test above, which has to see the stamp's own blend mode
	// before the graph's overrides are written into the stamp.
	VoxelSplineStamp::ApplyStampOverrides<UVoxelHeightLayer, FVoxelHeightLayerObject, EVoxelHeightBlendMode>(static_cast<FVoxelHeightStamp&>(GetMutableStamp()), Output, Query);

	for (FVoxelSplineSegment& Segment : Segments)
	{
		FVoxelBox& Bounds = Segment.Bounds;
		// The curve bounds cover only the center line, so they grow sideways by MaxWidth: X from 0
		// to 100 with a width of 50 becomes -50 to 150. The change is made in place, so a second
		// run would pad the same segments again.
		Bounds.Min.X -= MaxWidth;
		Bounds.Min.Y -= MaxWidth;
		Bounds.Max.X += MaxWidth;
		Bounds.Max.Y += MaxWidth;
		if (bRelativeHeightRange)
		{
			// Relative heights ignore the spline's own Z: a segment at 200 to 300 with a range of
			// -10 to 20 ends up with -10 to 20.
			Bounds.Min.Z = HeightRange.Min;
			Bounds.Max.Z = HeightRange.Max;
		}
		else
		{
			// Otherwise the range is an offset from the spline: the same 200 to 300 segment
			// becomes 190 to 320.
			Bounds.Min.Z += HeightRange.Min;
			Bounds.Max.Z += HeightRange.Max;
		}
	}
	return true;
}

FVoxelBox FVoxelHeightSplineStampRuntime::GetLocalBounds() const
{
	return VoxelSplineStamp::GetLocalBounds(*this);
}

FVoxelStampLocalBounds FVoxelHeightSplineStampRuntime::GetAllLocalBounds() const
{
	return VoxelSplineStamp::GetAllLocalBounds(*this);
}

bool FVoxelHeightSplineStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
{
	return VoxelSplineStamp::IsSameData(*this, Other, OutLocalBounds);
}

int32 FVoxelHeightSplineStampRuntime::GetDataOffset() const
{
	// Measures to the HeightSplineStamp member itself, not to the stamp it refers to, so the
	// result is a byte offset within the runtime object.
	return int32(reinterpret_cast<const uint8*>(&HeightSplineStamp) - reinterpret_cast<const uint8*>(this));
}

void FVoxelHeightSplineStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
{
	if (VoxelSplineStamp::SkipUnlessShaping(*this, Query))
	{
		return;
	}
	const FVoxelDoubleVector2DBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	// Declared outside the call because MakeGraphQuery fills it and returns a query by reference;
	// it must live until the pin has been read.
	TUniquePtr<FVoxelGraphContext> Context;
	FVoxelGraphQuery& GraphQuery = VoxelSplineStamp::MakeGraphQuery<FVoxelGraphParameters::FHeightQuery, FVoxelGraphParameters::FPosition2D>(*this, Query, Payload, Positions, true, Context);
	const FVoxelRuntimePinValue Heights = Evaluator.GetNode<FVoxelOutputNode_OutputHeightSpline>().HeightPin.GetSynchronous(GraphQuery);
	FVoxelStampUtilities::BlendHeights(*this, Query, Payload, Heights.Get<FVoxelFloatBuffer>(), Positions);
}

void FVoxelHeightSplineStampRuntime::ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const
{
	const FVoxelOutputNode_OutputHeightSpline& Output = Evaluator.GetNode<FVoxelOutputNode_OutputHeightSpline>();
	const FVoxelDoubleVector2DBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Payload);
	TUniquePtr<FVoxelGraphContext> Context;
	FVoxelGraphQuery& GraphQuery = VoxelSplineStamp::MakeGraphQuery<FVoxelGraphParameters::FHeightQuery, FVoxelGraphParameters::FPosition2D>(*this, Query, Payload, Positions, true, Context);
	// MetadataOverrides is dereferenced without a check, so PostInitialize must have run. Unlike
	// the bulk path, this one also passes on the alpha pin and metadata.
	FVoxelStampUtilities::ApplyHeightsSparse(*this, Query, Payload, *MetadataOverrides, &GraphQuery, VoxelSplineStamp::MakeSparseOutputs(Output, Output.HeightPin, Output.AlphaPin, GraphQuery), Positions);
}

FVoxelHeightSplineStampRef::FVoxelHeightSplineStampRef()
{
	// Wraps a default stamp and takes over its holder, so a default-constructed reference starts
	// with a height spline stamp rather than with nothing.
	Holder = FVoxelStampRef(FVoxelHeightSplineStamp()).Holder;
}

FVoxelHeightSplineInstancedStampRef::FVoxelHeightSplineInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightSplineStamp()).Holder;
}
