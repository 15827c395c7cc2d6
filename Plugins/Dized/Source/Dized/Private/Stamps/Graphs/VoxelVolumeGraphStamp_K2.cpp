/*
 * Blueprint functions that build, take apart, cast, edit and copy references to volume graph
 * stamps. Fields common to graph stamps go through shared Write and Read helpers, while the two
 * bounds extension values are handled here. Results are handed back by setting the Holder of the
 * output reference.
 */
#include "Stamps/Graphs/VoxelVolumeGraphStamp_K2.h"
#include "Stamps/Graphs/VoxelGraphStampBlueprint.h"

void UVoxelVolumeGraphStamp_K2::Make(
	FVoxelVolumeGraphStampRef& Stamp,
	UVoxelVolumeGraph* Graph,
	UVoxelVolumeLayer* Layer,
	const EVoxelVolumeBlendMode BlendMode,
	const TArray<UVoxelVolumeLayer*>& AdditionalLayers,
	const float BoundsExtensionMultiplier,
	const float MaximumBoundsExtension,
	const FTransform& Transform,
	const EVoxelStampBehavior Behavior,
	const int32 Priority,
	const float Smoothness,
	const FVoxelMetadataOverrides& MetadataOverrides,
	const FVoxelExposedSeed& StampSeed,
	const FVoxelStampLODRange& LODRange,
	const bool bDisableStampSelection,
	const bool bApplyOnVoid)
{
	FVoxelVolumeGraphStamp New;
	// The arguments are positional and follow the same order as in Read, used by Break below. A
	// field added to one must be added to the other, or Make followed by Break would lose it.
	VoxelGraphStampBlueprint::Write(New, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	New.BoundsExtensionMultiplier = BoundsExtensionMultiplier;
	New.MaximumBoundsExtension = MaximumBoundsExtension;
	// Stamp gets a new holder built from New, so whatever it referred to before is replaced, not
	// edited in place.
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

void UVoxelVolumeGraphStamp_K2::Break(
	const FVoxelVolumeGraphStampRef& Stamp,
	UVoxelVolumeGraph*& Graph,
	UVoxelVolumeLayer*& Layer,
	EVoxelVolumeBlendMode& BlendMode,
	TArray<UVoxelVolumeLayer*>& AdditionalLayers,
	float& BoundsExtensionMultiplier,
	float& MaximumBoundsExtension,
	FTransform& Transform,
	EVoxelStampBehavior& Behavior,
	int32& Priority,
	float& Smoothness,
	FVoxelMetadataOverrides& MetadataOverrides,
	FVoxelExposedSeed& StampSeed,
	FVoxelStampLODRange& LODRange,
	bool& bDisableStampSelection,
	bool& bApplyOnVoid)
{
	// A reference without a volume graph stamp breaks into a default one.
	const FVoxelVolumeGraphStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelVolumeGraphStamp>(Stamp);
	// Declared as a named local because Source may refer to it until the end of the function.
	const FVoxelVolumeGraphStamp Default;
	const FVoxelVolumeGraphStamp& Source = Found ? *Found : Default;
	VoxelGraphStampBlueprint::Read(Source, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	BoundsExtensionMultiplier = Source.BoundsExtensionMultiplier;
	MaximumBoundsExtension = Source.MaximumBoundsExtension;
}

// The outcome of the cast is reported through Result, so check that before relying on the returned
// reference.
FVoxelVolumeGraphStampRef UVoxelVolumeGraphStamp_K2::CastToVolumeGraphStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelVolumeGraphStampRef>(Stamp, Result);
}

// Reads only the graph, without going through the full Break.
void UVoxelVolumeGraphStamp_K2::GetGraph(const FVoxelVolumeGraphStampRef& Stamp, UVoxelVolumeGraph*& Graph)
{
	VoxelGraphStampBlueprint::GetGraph<FVoxelVolumeGraphStamp>(Stamp, Graph);
}

void UVoxelVolumeGraphStamp_K2::SetGraph(const FVoxelVolumeGraphStampRef& Stamp, FVoxelVolumeGraphStampRef& OutStamp, UVoxelVolumeGraph* Graph)
{
	// Edit looks after finding the stamp and filling OutStamp; the callback just changes the one
	// field. Graph is captured by reference, so the callback must not be kept beyond this call.
	VoxelStampBlueprint::Edit<FVoxelVolumeGraphStamp>(Stamp, OutStamp, [&](FVoxelVolumeGraphStamp& Target)
	{
		Target.Graph = Graph;
	});
}

void UVoxelVolumeGraphStamp_K2::MakeCopy(const FVoxelVolumeGraphStampRef& Stamp, FVoxelVolumeGraphStampRef& Copy)
{
	// Goes through MakeCopy instead of assigning Stamp.Holder, since a plain assignment would not
	// ask for a separate stamp.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}
