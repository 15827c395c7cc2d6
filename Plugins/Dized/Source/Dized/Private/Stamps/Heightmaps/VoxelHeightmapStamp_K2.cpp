/*
 * Exposes heightmap stamps to Blueprints as functions that build, take apart, cast, copy, read and
 * edit a stamp reference. The fields specific to heightmaps are handled here, while those shared
 * by layer stamps go through the VoxelStampBlueprint helpers. Reads first look for a heightmap
 * stamp behind the reference and fall back to defaults or null if there is none. Edits take a
 * source and an output reference plus the change to make.
 */
#include "Stamps/Heightmaps/VoxelHeightmapStamp_K2.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

// Fills a fresh stamp and then replaces the reference's holder. Stamp is purely an output: nothing
// it held before is read or carried over.
void UVoxelHeightmapStamp_K2::Make(
	FVoxelHeightmapStampRef& Stamp,
	UVoxelHeightmap* Heightmap,
	UVoxelSurfaceTypeInterface* DefaultSurfaceType,
	const TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes,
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
	FVoxelHeightmapStamp New;
	New.Heightmap = Heightmap;
	New.DefaultSurfaceType = DefaultSurfaceType;
	// Each entry's Index refers to a position in the Weights of the heightmap, so this array
	// belongs together with the Heightmap passed in.
	New.WeightmapSurfaceTypes = WeightmapSurfaceTypes;
	New.HeightPaddingMultiplier = HeightPaddingMultiplier;
	VoxelStampBlueprint::WriteLayerStamp(New, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

// Reverses Make, splitting a stamp into its separate fields.
void UVoxelHeightmapStamp_K2::Break(
	const FVoxelHeightmapStampRef& Stamp,
	UVoxelHeightmap*& Heightmap,
	UVoxelSurfaceTypeInterface*& DefaultSurfaceType,
	TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes,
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
	const FVoxelHeightmapStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightmapStamp>(Stamp);
	// Stands in when the reference holds no heightmap stamp, so the outputs get the values of a
	// default-constructed stamp instead of keeping whatever the caller had in them.
	const FVoxelHeightmapStamp Default;
	const FVoxelHeightmapStamp& Source = Found ? *Found : Default;
	Heightmap = Source.Heightmap;
	DefaultSurfaceType = Source.DefaultSurfaceType;
	WeightmapSurfaceTypes = Source.WeightmapSurfaceTypes;
	HeightPaddingMultiplier = Source.HeightPaddingMultiplier;
	VoxelStampBlueprint::ReadLayerStamp(Source, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
}

// Result tells the caller how the cast went, so it should be looked at before the returned
// reference is used.
FVoxelHeightmapStampRef UVoxelHeightmapStamp_K2::CastToHeightmapStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelHeightmapStampRef>(Stamp, Result);
}

// Reports the stamp's own setting only. Null means either that no heightmap stamp was found or
// that none is set, in which case the runtime falls back to the heightmap's default.
void UVoxelHeightmapStamp_K2::GetDefaultSurfaceType(const FVoxelHeightmapStampRef& Stamp, UVoxelSurfaceTypeInterface*& DefaultSurfaceType)
{
	DefaultSurfaceType = nullptr;
	if (const FVoxelHeightmapStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightmapStamp>(Stamp))
	{
		DefaultSurfaceType = Found->DefaultSurfaceType;
	}
}

void UVoxelHeightmapStamp_K2::GetHeightmap(const FVoxelHeightmapStampRef& Stamp, UVoxelHeightmap*& Heightmap)
{
	// Cleared first so that a failed lookup does not leave an old heightmap in the output.
	Heightmap = nullptr;
	if (const FVoxelHeightmapStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightmapStamp>(Stamp))
	{
		Heightmap = Found->Heightmap;
	}
}

void UVoxelHeightmapStamp_K2::GetWeightmapSurfaceTypes(const FVoxelHeightmapStampRef& Stamp, TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelHeightmapStamp::WeightmapSurfaceTypes, WeightmapSurfaceTypes);
}

void UVoxelHeightmapStamp_K2::MakeCopy(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& Copy)
{
	// The holder comes from a newly made copy, not from Stamp itself.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

// Passing null removes the stamp's override, and Initialize then uses the heightmap's default
// surface type.
void UVoxelHeightmapStamp_K2::SetDefaultSurfaceType(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& OutStamp, UVoxelSurfaceTypeInterface* DefaultSurfaceType)
{
	VoxelStampBlueprint::Edit<FVoxelHeightmapStamp>(Stamp, OutStamp, [&](FVoxelHeightmapStamp& Target) { Target.DefaultSurfaceType = DefaultSurfaceType; });
}

// Changes no other field. Existing WeightmapSurfaceTypes entries stay, and their Index values then
// refer to the Weights of the new heightmap.
void UVoxelHeightmapStamp_K2::SetHeightmap(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& OutStamp, UVoxelHeightmap* Heightmap)
{
	VoxelStampBlueprint::Edit<FVoxelHeightmapStamp>(Stamp, OutStamp, [&](FVoxelHeightmapStamp& Target) { Target.Heightmap = Heightmap; });
}

void UVoxelHeightmapStamp_K2::SetWeightmapSurfaceTypes(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& OutStamp, const TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightmapStamp::WeightmapSurfaceTypes, WeightmapSurfaceTypes);
}
