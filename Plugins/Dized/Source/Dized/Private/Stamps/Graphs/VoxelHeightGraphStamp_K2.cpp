/*
 * Lets Blueprints make, break, cast, copy and edit references to height graph stamps. Make and
 * Break pass nearly all fields through the shared Write and Read, whose argument lists run in the
 * same order, and handle HeightPaddingMultiplier themselves. A field that the shared helpers do
 * not cover therefore needs its own line in both.
 */
#include "Stamps/Graphs/VoxelHeightGraphStamp_K2.h"
#include "Stamps/Graphs/VoxelGraphStampBlueprint.h"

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
	// Fields that are not written below keep the defaults of a new stamp. Stamp ends up with a new
	// Holder; the one it had is replaced, not edited.
	FVoxelHeightGraphStamp New;
	VoxelGraphStampBlueprint::Write(New, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	New.HeightPaddingMultiplier = HeightPaddingMultiplier;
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
	// Source may refer to Default, so Default is a local that lives until the last read, and it is
	// built even when a stamp was found.
	const FVoxelHeightGraphStamp Default;
	const FVoxelHeightGraphStamp& Source = Found ? *Found : Default;
	VoxelGraphStampBlueprint::Read(Source, Graph, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	HeightPaddingMultiplier = Source.HeightPaddingMultiplier;
}

FVoxelHeightGraphStampRef UVoxelHeightGraphStamp_K2::CastToHeightGraphStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelHeightGraphStampRef>(Stamp, Result);
}

void UVoxelHeightGraphStamp_K2::GetGraph(const FVoxelHeightGraphStampRef& Stamp, UVoxelHeightGraph*& Graph)
{
	VoxelGraphStampBlueprint::GetGraph<FVoxelHeightGraphStamp>(Stamp, Graph);
}

void UVoxelHeightGraphStamp_K2::SetGraph(const FVoxelHeightGraphStampRef& Stamp, FVoxelHeightGraphStampRef& OutStamp, UVoxelHeightGraph* Graph)
{
	// The edit sets the graph alone. Parameter overrides stored for the former graph are not
	// touched by it.
	VoxelStampBlueprint::Edit<FVoxelHeightGraphStamp>(Stamp, OutStamp, [&](FVoxelHeightGraphStamp& Target)
	{
		Target.Graph = Graph;
	});
}

void UVoxelHeightGraphStamp_K2::MakeCopy(const FVoxelHeightGraphStampRef& Stamp, FVoxelHeightGraphStampRef& Copy)
{
	// Taking over the Holder is how a typed ref receives the result of a base-class call, as in
	// Make.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}
