/*
 * Blueprint functions that build, read, cast, edit and copy volume spline stamps held by a
 * reference. Make and Break mirror each other: shared helpers move the fields common to graph
 * stamps, and the two bounds extension values are copied by hand. A field added to the stamp
 * therefore has to be carried through both directions.
 */
#include "Stamps/Splines/VoxelVolumeSplineStamp_K2.h"
#include "Stamps/Graphs/VoxelGraphStampBlueprint.h"

void UVoxelVolumeSplineStamp_K2::Make(
	FVoxelVolumeSplineStampRef& Stamp,
	UVoxelVolumeSplineGraph* Graph,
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
	// Built as a local value first, so Stamp is not touched until the fields are filled in.
	FVoxelVolumeSplineStamp New;
	VoxelGraphStampBlueprint::Write(New, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	New.BoundsExtensionMultiplier = BoundsExtensionMultiplier;
	New.MaximumBoundsExtension = MaximumBoundsExtension;
	// Replaces the holder of this reference only; the stamp it held before is not written to.
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

void UVoxelVolumeSplineStamp_K2::Break(
	const FVoxelVolumeSplineStampRef& Stamp,
	UVoxelVolumeSplineGraph*& Graph,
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
	// A reference without a volume spline stamp breaks into a default one.
	const FVoxelVolumeSplineStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelVolumeSplineStamp>(Stamp);
	const FVoxelVolumeSplineStamp Default;
	// Both choices are const objects of the same type, so Source binds to one of them without a
	// copy. Default has to be a named local because Source may refer to it until the end of the
	// function.
	const FVoxelVolumeSplineStamp& Source = Found ? *Found : Default;
	VoxelGraphStampBlueprint::Read(Source, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	BoundsExtensionMultiplier = Source.BoundsExtensionMultiplier;
	MaximumBoundsExtension = Source.MaximumBoundsExtension;
}

FVoxelVolumeSplineStampRef UVoxelVolumeSplineStamp_K2::CastToVolumeSplineStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	// The outcome is reported through Result, so a caller should branch on that before using the
	// returned reference.
	return FVoxelStampRef::CastTo<FVoxelVolumeSplineStampRef>(Stamp, Result);
}

void UVoxelVolumeSplineStamp_K2::GetGraph(const FVoxelVolumeSplineStampRef& Stamp, UVoxelVolumeSplineGraph*& Graph)
{
	VoxelGraphStampBlueprint::GetGraph<FVoxelVolumeSplineStamp>(Stamp, Graph);
}

void UVoxelVolumeSplineStamp_K2::SetGraph(const FVoxelVolumeSplineStampRef& Stamp, FVoxelVolumeSplineStampRef& OutStamp, UVoxelVolumeSplineGraph* Graph)
{
	// Stamp is const, so the change is made on the object Edit passes in, and the outcome goes to
	// OutStamp. The callback captures this call's arguments by reference and must not be kept
	// beyond it.
	VoxelStampBlueprint::Edit<FVoxelVolumeSplineStamp>(Stamp, OutStamp, [&](FVoxelVolumeSplineStamp& Target)
	{
		Target.Graph = Graph;
	});
}

void UVoxelVolumeSplineStamp_K2::MakeCopy(const FVoxelVolumeSplineStampRef& Stamp, FVoxelVolumeSplineStampRef& Copy)
{
	// Assigning Stamp.Holder directly would leave both references on the same stamp, and an edit
	// through one would show in the other.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}
