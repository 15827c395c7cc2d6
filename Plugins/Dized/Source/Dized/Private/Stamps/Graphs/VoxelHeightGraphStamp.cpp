/*
 * Connects the height graph stamp and its runtime to the templates shared with the volume kind.
 * Initialize creates the Evaluator, PostInitialize uses it to read the once-per-stamp outputs, and
 * ApplyBulk and ApplySparse then evaluate the graph for each query. The stamp itself repairs its
 * properties and gives the parameter code access to its graph and overrides.
 */
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelGraphStampEvaluation.h"

void FVoxelHeightGraphStamp::FixupProperties()
{
	FVoxelHeightStamp::FixupProperties();
	FixupParameterOverrides();
	// A byte past the largest declared blend mode becomes Override.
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
	return VoxelGraphStamp::MakeOwnerSharedPtr(*this);
}

UVoxelGraph* FVoxelHeightGraphStamp::GetGraph() const
{
	return Graph;
}

FProperty* FVoxelHeightGraphStamp::GetParameterOverridesProperty() const
{
	return VoxelGraphStamp::FindParameterOverridesProperty<FVoxelHeightGraphStamp>();
}

bool FVoxelHeightGraphStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	return VoxelGraphStamp::InitializeEvaluator(*this, DependencyCollector);
}

// Needs the Evaluator that Initialize creates. When the bounds are refused it returns before
// ApplyOnceOutputs, so the stamp copy and the metadata overrides are not written.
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

	if (!VoxelGraphStamp::IsValidBounds(Bounds))
	{
		return false;
	}
	// Must stay after bRelativeHeightRange is computed: this call can write the graph's blend mode
	// into the stamp copy that the test above reads.
	VoxelGraphStamp::ApplyOnceOutputs(*this, Output, Query);
	return true;
}

// The height range supplies the Z ends of the 2D box: (0, 0) to (100, 200) with heights -50 to 300
// gives (0, 0, -50) to (100, 200, 300).
FVoxelBox FVoxelHeightGraphStampRuntime::GetLocalBounds() const
{
	return FVoxelBox(
		FVector(Bounds.Min.X, Bounds.Min.Y, double(HeightRange.Min)),
		FVector(Bounds.Max.X, Bounds.Max.Y, double(HeightRange.Max)));
}

// Byte distance from the start of the runtime to its HeightGraphStamp member, measured on the
// object itself, so it follows changes to the class layout.
int32 FVoxelHeightGraphStampRuntime::GetDataOffset() const
{
	return int32(reinterpret_cast<const uint8*>(&HeightGraphStamp) - reinterpret_cast<const uint8*>(this));
}

// A new ref starts with a default height graph stamp instead of an empty Holder.
FVoxelHeightGraphStampRef::FVoxelHeightGraphStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightGraphStamp()).Holder;
}

FVoxelHeightGraphInstancedStampRef::FVoxelHeightGraphInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightGraphStamp()).Holder;
}

void FVoxelHeightGraphStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
{
	VoxelGraphStamp::ApplyBulk(*this, Query, Payload);
}

void FVoxelHeightGraphStampRuntime::ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const
{
	VoxelGraphStamp::ApplySparse(*this, Query, Payload);
}
