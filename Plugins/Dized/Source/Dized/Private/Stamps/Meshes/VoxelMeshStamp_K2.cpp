/*
 * Lets Blueprints build a mesh stamp from separate values, split one into them again, and read or
 * change single properties. Break and the asset getters look the stamp up with FindStamp and fall
 * back to defaults or null when it finds no mesh stamp. The setters go through shared helpers that
 * take both an input and an output ref. Make and Break list the properties by hand, so a property
 * added to one belongs in the other too.
 */
#include "Stamps/Meshes/VoxelMeshStamp_K2.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"

void UVoxelMeshStamp_K2::Make(FVoxelMeshStampRef& Stamp, UVoxelStaticMesh* NewMesh, UVoxelSurfaceTypeInterface* SurfaceType, const bool bUseTricubic, UVoxelVolumeLayer* Layer, const EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, const float BoundsExtensionMultiplier, const float MaximumBoundsExtension, const FTransform& Transform, const EVoxelStampBehavior Behavior, const int32 Priority, const float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, const bool bDisableStampSelection, const bool bApplyOnVoid)
{
	// The stamp is filled as a local value and handed over in the last step, which replaces the
	// ref's holder instead of editing the stamp it held before.
	FVoxelMeshStamp New;
	New.NewMesh = NewMesh;
	New.SurfaceType = SurfaceType;
	New.bUseTricubic = bUseTricubic;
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
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

void UVoxelMeshStamp_K2::Break(const FVoxelMeshStampRef& Stamp, UVoxelStaticMesh*& NewMesh, UVoxelSurfaceTypeInterface*& SurfaceType, bool& bUseTricubic, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid)
{
	const FVoxelMeshStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelMeshStamp>(Stamp);
	const FVoxelMeshStamp Default;
	// Default lives until the end of the call, so Source can refer to either stamp, and the
	// outputs are all set even when the lookup fails.
	const FVoxelMeshStamp& Source = Found ? *Found : Default;
	NewMesh = Source.NewMesh;
	SurfaceType = Source.SurfaceType;
	bUseTricubic = Source.bUseTricubic;
	Layer = Source.Layer;
	BlendMode = Source.BlendMode;
	// The caller's array may still hold entries from an earlier call, which the append would
	// otherwise keep.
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

void UVoxelMeshStamp_K2::GetNewMesh(const FVoxelMeshStampRef& Stamp, UVoxelStaticMesh*& NewMesh)
{
	// Cleared first, so that a failed lookup does not leave the caller's old pointer in place.
	NewMesh = nullptr;
	if (const FVoxelMeshStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelMeshStamp>(Stamp))
	{
		NewMesh = Target->NewMesh;
	}
}

void UVoxelMeshStamp_K2::SetNewMesh(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& OutStamp, UVoxelStaticMesh* NewMesh)
{
	// The lambda captures the parameter by reference, so it is valid only during this call.
	VoxelStampBlueprint::Edit<FVoxelMeshStamp>(Stamp, OutStamp, [&](FVoxelMeshStamp& Target) { Target.NewMesh = NewMesh; });
}

void UVoxelMeshStamp_K2::GetSurfaceType(const FVoxelMeshStampRef& Stamp, UVoxelSurfaceTypeInterface*& SurfaceType)
{
	// As in GetNewMesh, null is the answer when no mesh stamp is found.
	SurfaceType = nullptr;
	if (const FVoxelMeshStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelMeshStamp>(Stamp))
	{
		SurfaceType = Target->SurfaceType;
	}
}

void UVoxelMeshStamp_K2::SetSurfaceType(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& OutStamp, UVoxelSurfaceTypeInterface* SurfaceType)
{
	VoxelStampBlueprint::Edit<FVoxelMeshStamp>(Stamp, OutStamp, [&](FVoxelMeshStamp& Target) { Target.SurfaceType = SurfaceType; });
}

void UVoxelMeshStamp_K2::GetUseTricubic(const FVoxelMeshStampRef& Stamp, bool& bUseTricubic)
{
	// A plain bool goes through the generic member-pointer helpers, while the two asset properties
	// above are read and set by hand.
	VoxelStampBlueprint::Get(Stamp, &FVoxelMeshStamp::bUseTricubic, bUseTricubic);
}

void UVoxelMeshStamp_K2::SetUseTricubic(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& OutStamp, const bool bUseTricubic)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelMeshStamp::bUseTricubic, bUseTricubic);
}

void UVoxelMeshStamp_K2::MakeCopy(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& Copy)
{
	// Moving just the holder across puts the copied stamp into the mesh-specific ref type.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

FVoxelMeshStampRef UVoxelMeshStamp_K2::CastToMeshStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	// Result carries the outcome of the cast, so callers should look at it before using the
	// returned ref.
	return FVoxelStampRef::CastTo<FVoxelMeshStampRef>(Stamp, Result);
}
