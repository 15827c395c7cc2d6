/*
 * Blueprint functions that build, read, cast, edit and copy height graph stamps held by a
 * reference. Make fills a new stamp from its arguments and wraps it, while Break copies the same
 * fields back out, so a field added to one belongs in the other too. Reading from a reference that
 * holds no height graph stamp gives default values from Break and null from GetGraph.
 */
#include "Stamps/VoxelHeightGraphStamp_K2.h"

void UVoxelHeightGraphStamp_K2::Make(
	FVoxelHeightGraphStampRef& Stamp,
	UVoxelHeightGraph* Graph,
	UVoxelHeightLayer* Layer,
	const EVoxelHeightBlendMode BlendMode,
	const TArray<UVoxelHeightLayer*>& AdditionalLayers,
	const float HeightPaddingMultiplier,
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
	// Anything not assigned below, such as the parameter overrides, keeps its default.
	FVoxelHeightGraphStamp New;
	New.Graph = Graph;
	New.Layer = Layer;
	New.BlendMode = BlendMode;
	New.AdditionalLayers.Append(AdditionalLayers);
	New.HeightPaddingMultiplier = HeightPaddingMultiplier;
	New.Transform = Transform;
	New.Behavior = Behavior;
	New.Priority = Priority;
	New.Smoothness = Smoothness;
	New.MetadataOverrides = MetadataOverrides;
	New.StampSeed = StampSeed;
	New.LODRange = LODRange;
	New.bDisableStampSelection = bDisableStampSelection;
	New.bApplyOnVoid = bApplyOnVoid;
	// Comes last because the reference is made from New as it stands here; the earlier holder of
	// Stamp is dropped, not modified.
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

void UVoxelHeightGraphStamp_K2::Break(
	const FVoxelHeightGraphStampRef& Stamp,
	UVoxelHeightGraph*& Graph,
	UVoxelHeightLayer*& Layer,
	EVoxelHeightBlendMode& BlendMode,
	TArray<UVoxelHeightLayer*>& AdditionalLayers,
	float& HeightPaddingMultiplier,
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
	// A reference without a height graph stamp breaks into a default one.
	const FVoxelHeightGraphStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightGraphStamp>(Stamp);
	// Needed as a named local because Source may refer to it below. Its layer is the default
	// height layer, set by the FVoxelHeightStamp constructor, so Break does not report a null
	// layer just because no stamp was found.
	const FVoxelHeightGraphStamp Default;
	const FVoxelHeightGraphStamp& Source = Found ? *Found : Default;
	Graph = Source.Graph;
	Layer = Source.Layer;
	BlendMode = Source.BlendMode;
	// The caller's array may still hold entries from an earlier call, and Append would add to
	// them.
	AdditionalLayers.Reset();
	AdditionalLayers.Append(Source.AdditionalLayers);
	HeightPaddingMultiplier = Source.HeightPaddingMultiplier;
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

FVoxelHeightGraphStampRef UVoxelHeightGraphStamp_K2::CastToHeightGraphStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelHeightGraphStampRef>(Stamp, Result);
}

void UVoxelHeightGraphStamp_K2::GetGraph(const FVoxelHeightGraphStampRef& Stamp, UVoxelHeightGraph*& Graph)
{
	// Cleared first, so a reference without a height graph stamp gives null and not the caller's
	// previous value.
	Graph = nullptr;
	if (const FVoxelHeightGraphStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelHeightGraphStamp>(Stamp))
	{
		Graph = Target->Graph;
	}
}

void UVoxelHeightGraphStamp_K2::SetGraph(const FVoxelHeightGraphStampRef& Stamp, FVoxelHeightGraphStampRef& OutStamp, UVoxelHeightGraph* Graph)
{
	VoxelStampBlueprint::Edit<FVoxelHeightGraphStamp>(Stamp, OutStamp, [&](FVoxelHeightGraphStamp& Target)
	{
		// Replaces the graph alone. A null graph is accepted here, but Initialize then returns
		// false and the stamp gets no working runtime.
		Target.Graph = Graph;
	});
}

void UVoxelHeightGraphStamp_K2::MakeCopy(const FVoxelHeightGraphStampRef& Stamp, FVoxelHeightGraphStampRef& Copy)
{
	// Copies the stamp itself; sharing the holder would let an edit through one reference show in
	// the other.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}
