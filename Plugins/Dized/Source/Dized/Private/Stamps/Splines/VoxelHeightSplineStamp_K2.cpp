/*
 * Exposes height spline stamps to Blueprint as static functions working on stamp references. Make
 * and Break are mirror images: one fills a new stamp from separate values, the other reads the
 * same values back. The fields common to graph stamps go through VoxelGraphStampBlueprint, so a
 * new property has to be added to both directions here, and to that helper if it is shared.
 */
#include "Stamps/Splines/VoxelHeightSplineStamp_K2.h"
#include "Stamps/Graphs/VoxelGraphStampBlueprint.h"

void UVoxelHeightSplineStamp_K2::Make(
	FVoxelHeightSplineStampRef& Stamp,
	UVoxelHeightSplineGraph* Graph,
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
	// Built as a local value first, so the caller's reference is left alone until the stamp is
	// fully filled in.
	FVoxelHeightSplineStamp New;
	VoxelGraphStampBlueprint::Write(New, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	// Write does not take this value, so it is set by hand; Break reads it by hand for the same
	// reason.
	New.HeightPaddingMultiplier = HeightPaddingMultiplier;
	// Replaces the holder in Stamp instead of editing the stamp it held before.
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

void UVoxelHeightSplineStamp_K2::Break(
	const FVoxelHeightSplineStampRef& Stamp,
	UVoxelHeightSplineGraph*& Graph,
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
	// A reference without a height spline stamp breaks into a default one.
	const FVoxelHeightSplineStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightSplineStamp>(Stamp);
	// A named local, because Source may refer to it until the last read below.
	const FVoxelHeightSplineStamp Default;
	const FVoxelHeightSplineStamp& Source = Found ? *Found : Default;
	VoxelGraphStampBlueprint::Read(Source, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	HeightPaddingMultiplier = Source.HeightPaddingMultiplier;
}

FVoxelHeightSplineStampRef UVoxelHeightSplineStamp_K2::CastToHeightSplineStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelHeightSplineStampRef>(Stamp, Result);
}

void UVoxelHeightSplineStamp_K2::GetGraph(const FVoxelHeightSplineStampRef& Stamp, UVoxelHeightSplineGraph*& Graph)
{
	VoxelGraphStampBlueprint::GetGraph<FVoxelHeightSplineStamp>(Stamp, Graph);
}

void UVoxelHeightSplineStamp_K2::SetGraph(const FVoxelHeightSplineStampRef& Stamp, FVoxelHeightSplineStampRef& OutStamp, UVoxelHeightSplineGraph* Graph)
{
	VoxelStampBlueprint::Edit<FVoxelHeightSplineStamp>(Stamp, OutStamp, [&](FVoxelHeightSplineStamp& Target)
	{
		// Only the graph is assigned; this callback leaves the stamp's parameter overrides and
		// other settings as they are.
		Target.Graph = Graph;
	});
}

void UVoxelHeightSplineStamp_K2::MakeCopy(const FVoxelHeightSplineStampRef& Stamp, FVoxelHeightSplineStampRef& Copy)
{
	// Goes through MakeCopy rather than assigning Stamp's holder directly, which is what requests
	// a duplicate.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}
