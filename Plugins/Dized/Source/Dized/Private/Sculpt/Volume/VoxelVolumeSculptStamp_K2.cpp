/*
 * Exposes the volume sculpt stamp to Blueprints as functions that build, take apart, copy, cast,
 * read and change it. Fields specific to this stamp are handled here, while the fields it shares
 * with other layer stamps go through common helpers in Make and Break. Reads have a defined result
 * when the ref holds no matching stamp: Break resets its outputs first, and the getters fall back
 * to an empty value. A new stamp field therefore has to be added to Make, to both halves of Break,
 * and to a getter and setter pair.
 */
#include "Sculpt/Volume/VoxelVolumeSculptStamp_K2.h"
#include "Sculpt/VoxelSculptStampBlueprint.h"
#include "Layers/VoxelLayerStack.h"

void UVoxelVolumeSculptStamp_K2::Make(
	FVoxelVolumeSculptStampRef& Stamp,
	const float Scale,
	const bool bStoreMovableDistances,
	const float MaxErrorPercentage,
	const bool bIsInfinite,
	const int32 NearMaxLOD,
	const int32 MidMaxLOD,
	UVoxelLayerStack* StackOverride,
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
	// Starts from the constructor's defaults, so whatever is not a parameter keeps its default.
	// The sculpt actor is one such field, and the runtime's Initialize needs it to resolve.
	FVoxelVolumeSculptStamp New;
	New.Scale = Scale;
	New.bStoreMovableDistances = bStoreMovableDistances;
	New.MaxErrorPercentage = MaxErrorPercentage;
	New.bIsInfinite = bIsInfinite;
	New.NearMaxLOD = NearMaxLOD;
	New.MidMaxLOD = MidMaxLOD;
	New.StackOverride = StackOverride;
	New.BoundsExtensionMultiplier = BoundsExtensionMultiplier;
	New.MaximumBoundsExtension = MaximumBoundsExtension;
	// The shared layer fields, including the blend mode, are written in one call. Its argument
	// order matches ReadLayerStamp in Break, so the two lists should change together.
	VoxelStampBlueprint::WriteLayerStamp(New, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	// Replacing Holder points the ref at the new stamp instead of editing the stamp it held
	// before.
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

void UVoxelVolumeSculptStamp_K2::Break(
	const FVoxelVolumeSculptStampRef& Stamp,
	float& Scale,
	bool& bStoreMovableDistances,
	float& MaxErrorPercentage,
	bool& bIsInfinite,
	int32& NearMaxLOD,
	int32& MidMaxLOD,
	UVoxelLayerStack*& StackOverride,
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
	// Outputs are reset before the lookup, because Blueprint output variables can still carry
	// values from an earlier call. These zeros mean that nothing was found; they are not the
	// stamp's defaults.
	Scale = 0.f;
	bStoreMovableDistances = false;
	MaxErrorPercentage = 0.f;
	bIsInfinite = false;
	NearMaxLOD = 0;
	MidMaxLOD = 0;
	StackOverride = nullptr;
	BoundsExtensionMultiplier = 0.f;
	MaximumBoundsExtension = 0.f;
	// Resets the outputs that ReadLayerStamp fills below, so the early return leaves none of them
	// unset.
	VoxelSculptStampBlueprint::ResetLayerStampOutputs(Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);

	// The lookup is typed: a ref whose stamp is not a volume sculpt stamp is handled like an empty
	// one.
	const FVoxelVolumeSculptStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelVolumeSculptStamp>(Stamp);
	if (!Found)
	{
		return;
	}
	Scale = Found->Scale;
	bStoreMovableDistances = Found->bStoreMovableDistances;
	MaxErrorPercentage = Found->MaxErrorPercentage;
	bIsInfinite = Found->bIsInfinite;
	NearMaxLOD = Found->NearMaxLOD;
	MidMaxLOD = Found->MidMaxLOD;
	StackOverride = Found->StackOverride;
	BoundsExtensionMultiplier = Found->BoundsExtensionMultiplier;
	MaximumBoundsExtension = Found->MaximumBoundsExtension;
	VoxelStampBlueprint::ReadLayerStamp(*Found, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
}

void UVoxelVolumeSculptStamp_K2::MakeCopy(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& Copy)
{
	// Only the holder is taken over, since MakeCopy works on the general ref type and not on this
	// typed one.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

FVoxelVolumeSculptStampRef UVoxelVolumeSculptStamp_K2::CastToVolumeSculptStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	// Result tells the caller whether the cast succeeded, so the returned ref should be used only
	// on the matching branch.
	return FVoxelStampRef::CastTo<FVoxelVolumeSculptStampRef>(Stamp, Result);
}

void UVoxelVolumeSculptStamp_K2::GetScale(const FVoxelVolumeSculptStampRef& Stamp, float& Scale)
{
	// The member pointer selects both the field and its type, so the getters share one lookup and
	// one fallback. A zero can thus be a stored value or a missing stamp.
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelVolumeSculptStamp::Scale, Scale);
}

void UVoxelVolumeSculptStamp_K2::GetStoreMovableDistances(const FVoxelVolumeSculptStampRef& Stamp, bool& bStoreMovableDistances)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelVolumeSculptStamp::bStoreMovableDistances, bStoreMovableDistances);
}

void UVoxelVolumeSculptStamp_K2::GetMaxErrorPercentage(const FVoxelVolumeSculptStampRef& Stamp, float& MaxErrorPercentage)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelVolumeSculptStamp::MaxErrorPercentage, MaxErrorPercentage);
}

void UVoxelVolumeSculptStamp_K2::GetIsInfinite(const FVoxelVolumeSculptStampRef& Stamp, bool& bIsInfinite)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelVolumeSculptStamp::bIsInfinite, bIsInfinite);
}

void UVoxelVolumeSculptStamp_K2::GetNearMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, int32& NearMaxLOD)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelVolumeSculptStamp::NearMaxLOD, NearMaxLOD);
}

void UVoxelVolumeSculptStamp_K2::GetMidMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, int32& MidMaxLOD)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelVolumeSculptStamp::MidMaxLOD, MidMaxLOD);
}

void UVoxelVolumeSculptStamp_K2::GetStackOverride(const FVoxelVolumeSculptStampRef& Stamp, UVoxelLayerStack*& StackOverride)
{
	// Cleared first so that a missing stamp yields null. This getter does its own lookup instead
	// of using GetOrZero.
	StackOverride = nullptr;
	if (const FVoxelVolumeSculptStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelVolumeSculptStamp>(Stamp))
	{
		StackOverride = Found->StackOverride;
	}
}

void UVoxelVolumeSculptStamp_K2::SetScale(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, const float Scale)
{
	// The setters name their field through a member pointer and leave finding the stamp and
	// filling OutStamp to the shared helper.
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeSculptStamp::Scale, Scale);
}

void UVoxelVolumeSculptStamp_K2::SetStoreMovableDistances(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, const bool bStoreMovableDistances)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeSculptStamp::bStoreMovableDistances, bStoreMovableDistances);
}

void UVoxelVolumeSculptStamp_K2::SetMaxErrorPercentage(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, const float MaxErrorPercentage)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeSculptStamp::MaxErrorPercentage, MaxErrorPercentage);
}

void UVoxelVolumeSculptStamp_K2::SetIsInfinite(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, const bool bIsInfinite)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeSculptStamp::bIsInfinite, bIsInfinite);
}

void UVoxelVolumeSculptStamp_K2::SetNearMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, const int32 NearMaxLOD)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeSculptStamp::NearMaxLOD, NearMaxLOD);
}

void UVoxelVolumeSculptStamp_K2::SetMidMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, const int32 MidMaxLOD)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeSculptStamp::MidMaxLOD, MidMaxLOD);
}

void UVoxelVolumeSculptStamp_K2::SetStackOverride(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, UVoxelLayerStack* StackOverride)
{
	// The lambda captures the parameter by reference, so Edit has to run it before this function
	// returns.
	VoxelStampBlueprint::Edit<FVoxelVolumeSculptStamp>(Stamp, OutStamp, [&](FVoxelVolumeSculptStamp& Target) { Target.StackOverride = StackOverride; });
}
