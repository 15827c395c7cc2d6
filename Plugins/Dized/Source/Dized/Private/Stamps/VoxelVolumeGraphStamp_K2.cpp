/*
 * Lets Blueprints create, take apart, cast, copy and edit references to volume graph stamps. Make
 * and Break list the same fields in opposite directions, so a property added to one belongs in the
 * other as well. Reads from a reference without such a stamp fall back to defaults in Break and to
 * null in GetGraph.
 */
#include "Stamps/VoxelVolumeGraphStamp_K2.h"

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
	// Starts from a default stamp, so whatever has no parameter here, such as the graph's
	// parameter overrides, keeps its default.
	FVoxelVolumeGraphStamp New;
	New.Graph = Graph;
	New.Layer = Layer;
	New.BlendMode = BlendMode;
	New.AdditionalLayers.Append(AdditionalLayers);
	New.BoundsExtensionMultiplier = BoundsExtensionMultiplier;
	New.MaximumBoundsExtension = MaximumBoundsExtension;
	New.Transform = Transform;
	New.Behavior = Behavior;
	New.Priority = Priority;
	New.Smoothness = Smoothness;
	New.MetadataOverrides = MetadataOverrides;
	New.StampSeed = StampSeed;
	New.LODRange = LODRange;
	New.bDisableStampSelection = bDisableStampSelection;
	New.bApplyOnVoid = bApplyOnVoid;
	// Comes after all fields are set. Only the holder is taken over, because the constructor makes
	// a general stamp reference and not the typed one.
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
	// Declared outside the choice below, so that Source stays valid to the end of the function
	// whichever stamp it refers to.
	const FVoxelVolumeGraphStamp Default;
	const FVoxelVolumeGraphStamp& Source = Found ? *Found : Default;
	Graph = Source.Graph;
	Layer = Source.Layer;
	BlendMode = Source.BlendMode;
	// The caller's array may still hold layers from an earlier call, and Append would add to them.
	AdditionalLayers.Reset();
	AdditionalLayers.Append(Source.AdditionalLayers);
	BoundsExtensionMultiplier = Source.BoundsExtensionMultiplier;
	MaximumBoundsExtension = Source.MaximumBoundsExtension;
	Transform = Source.Transform;
	Behavior = Source.Behavior;
	Priority = Source.Priority;
	Smoothness = Source.Smoothness;
	MetadataOverrides = Source.MetadataOverrides;
	StampSeed = Source.StampSeed;
	LODRange = Source.LODRange;
	bDisableStampSelection = Source.bDisableStampSelection;
	bApplyOnVoid = Source.bApplyOnVoid;
}

FVoxelVolumeGraphStampRef UVoxelVolumeGraphStamp_K2::CastToVolumeGraphStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	// Result carries the outcome of the cast and should be looked at before the returned reference
	// is used.
	return FVoxelStampRef::CastTo<FVoxelVolumeGraphStampRef>(Stamp, Result);
}

void UVoxelVolumeGraphStamp_K2::GetGraph(const FVoxelVolumeGraphStampRef& Stamp, UVoxelVolumeGraph*& Graph)
{
	// Set first, so a failed lookup does not leave the caller's old graph in place. Null can also
	// mean a stamp that has no graph.
	Graph = nullptr;
	if (const FVoxelVolumeGraphStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelVolumeGraphStamp>(Stamp))
	{
		Graph = Target->Graph;
	}
}

void UVoxelVolumeGraphStamp_K2::SetGraph(const FVoxelVolumeGraphStampRef& Stamp, FVoxelVolumeGraphStampRef& OutStamp, UVoxelVolumeGraph* Graph)
{
	VoxelStampBlueprint::Edit<FVoxelVolumeGraphStamp>(Stamp, OutStamp, [&](FVoxelVolumeGraphStamp& Target)
	{
		// The other properties stay as they are. Null is accepted here, but the runtime's
		// Initialize then returns false.
		Target.Graph = Graph;
	});
}

void UVoxelVolumeGraphStamp_K2::MakeCopy(const FVoxelVolumeGraphStampRef& Stamp, FVoxelVolumeGraphStampRef& Copy)
{
	// MakeCopy returns a general reference, so its holder is moved into the typed one as in Make.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}
