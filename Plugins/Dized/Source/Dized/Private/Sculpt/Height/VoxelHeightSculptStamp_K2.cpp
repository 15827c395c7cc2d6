/*
 * Lets scripts build, take apart, copy, cast and edit height sculpt stamps through typed stamp
 * references. Values that belong to the sculpt stamp itself are copied here field by field, while
 * the settings shared with other layer stamps go through common helpers in one call. Reading looks
 * up the stamp behind the reference and falls back to zero or null when none is found. Editing
 * takes an input reference and hands its result back through a separate output reference. The
 * parameters of Make and Break mirror one another, so a new stamp field has to be added to both.
 */
#include "Sculpt/Height/VoxelHeightSculptStamp_K2.h"
#include "Sculpt/VoxelSculptStampBlueprint.h"
#include "Layers/VoxelLayerStack.h"

void UVoxelHeightSculptStamp_K2::Make(
	FVoxelHeightSculptStampRef& Stamp,
	const float ScaleXY,
	const bool bStoreRelativeHeights,
	const float TargetPrecision,
	const bool bIsInfinite,
	const int32 NearMaxLOD,
	const int32 MidMaxLOD,
	UVoxelLayerStack* StackOverride,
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
	// The stamp is filled completely as a local value and wrapped in a reference only at the end,
	// so the caller's Stamp stays untouched until the new one is ready.
	FVoxelHeightSculptStamp New;
	New.ScaleXY = ScaleXY;
	New.bStoreRelativeHeights = bStoreRelativeHeights;
	New.TargetPrecision = TargetPrecision;
	New.bIsInfinite = bIsInfinite;
	New.NearMaxLOD = NearMaxLOD;
	New.MidMaxLOD = MidMaxLOD;
	New.StackOverride = StackOverride;
	New.HeightPaddingMultiplier = HeightPaddingMultiplier;
	// The arguments are matched by position, and neighbours such as the two trailing bools share a
	// type, so a swapped pair would still compile.
	VoxelStampBlueprint::WriteLayerStamp(New, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	// FVoxelStampRef is the general reference type; moving only its Holder across puts the new
	// stamp behind the caller's typed reference and drops what that reference held before.
	Stamp.Holder = FVoxelStampRef(New).Holder;
}

// Outputs are written twice: first with neutral values, then with the stamp's own when one is
// found.
void UVoxelHeightSculptStamp_K2::Break(
	const FVoxelHeightSculptStampRef& Stamp,
	float& ScaleXY,
	bool& bStoreRelativeHeights,
	float& TargetPrecision,
	bool& bIsInfinite,
	int32& NearMaxLOD,
	int32& MidMaxLOD,
	UVoxelLayerStack*& StackOverride,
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
	// The reset has to come before the lookup, because the early return below would otherwise
	// leave stale values from an earlier call in the caller's variables.
	ScaleXY = 0.f;
	bStoreRelativeHeights = false;
	TargetPrecision = 0.f;
	bIsInfinite = false;
	NearMaxLOD = 0;
	MidMaxLOD = 0;
	StackOverride = nullptr;
	HeightPaddingMultiplier = 0.f;
	VoxelSculptStampBlueprint::ResetLayerStampOutputs(Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);

	// Found is a borrowed pointer into the stamp behind the reference, so it is used within this
	// call and not kept.
	const FVoxelHeightSculptStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightSculptStamp>(Stamp);
	if (!Found)
	{
		return;
	}
	ScaleXY = Found->ScaleXY;
	bStoreRelativeHeights = Found->bStoreRelativeHeights;
	TargetPrecision = Found->TargetPrecision;
	bIsInfinite = Found->bIsInfinite;
	NearMaxLOD = Found->NearMaxLOD;
	MidMaxLOD = Found->MidMaxLOD;
	StackOverride = Found->StackOverride;
	HeightPaddingMultiplier = Found->HeightPaddingMultiplier;
	// Reads the shared settings in the same argument order as WriteLayerStamp in Make; the two
	// lists must stay in step for a Make followed by a Break to return what was put in.
	VoxelStampBlueprint::ReadLayerStamp(*Found, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
}

// Takes over the holder of a newly made copy; assigning Stamp.Holder directly would not go through
// MakeCopy.
void UVoxelHeightSculptStamp_K2::MakeCopy(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& Copy)
{
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

// Whether the cast worked is told through Result, so callers should branch on it before using the
// returned reference.
FVoxelHeightSculptStampRef UVoxelHeightSculptStamp_K2::CastToHeightSculptStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelHeightSculptStampRef>(Stamp, Result);
}

// This getter and the plain-value ones after it pass a member pointer to one shared helper, so the
// lookup and the fallback for a missing stamp are written once.
void UVoxelHeightSculptStamp_K2::GetScaleXY(const FVoxelHeightSculptStampRef& Stamp, float& ScaleXY)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelHeightSculptStamp::ScaleXY, ScaleXY);
}

void UVoxelHeightSculptStamp_K2::GetStoreRelativeHeights(const FVoxelHeightSculptStampRef& Stamp, bool& bStoreRelativeHeights)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelHeightSculptStamp::bStoreRelativeHeights, bStoreRelativeHeights);
}

void UVoxelHeightSculptStamp_K2::GetTargetPrecision(const FVoxelHeightSculptStampRef& Stamp, float& TargetPrecision)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelHeightSculptStamp::TargetPrecision, TargetPrecision);
}

void UVoxelHeightSculptStamp_K2::GetIsInfinite(const FVoxelHeightSculptStampRef& Stamp, bool& bIsInfinite)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelHeightSculptStamp::bIsInfinite, bIsInfinite);
}

void UVoxelHeightSculptStamp_K2::GetNearMaxLOD(const FVoxelHeightSculptStampRef& Stamp, int32& NearMaxLOD)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelHeightSculptStamp::NearMaxLOD, NearMaxLOD);
}

void UVoxelHeightSculptStamp_K2::GetMidMaxLOD(const FVoxelHeightSculptStampRef& Stamp, int32& MidMaxLOD)
{
	VoxelSculptStampBlueprint::GetOrZero(Stamp, &FVoxelHeightSculptStamp::MidMaxLOD, MidMaxLOD);
}

// Spelled out by hand instead of using GetOrZero: the output is cleared first, so a reference
// without a height sculpt stamp gives null.
void UVoxelHeightSculptStamp_K2::GetStackOverride(const FVoxelHeightSculptStampRef& Stamp, UVoxelLayerStack*& StackOverride)
{
	StackOverride = nullptr;
	if (const FVoxelHeightSculptStamp* Found = VoxelStampBlueprint::FindStamp<FVoxelHeightSculptStamp>(Stamp))
	{
		StackOverride = Found->StackOverride;
	}
}

// The plain-value setters also share one helper, which is told by member pointer which field to
// change; the result is delivered in OutStamp.
void UVoxelHeightSculptStamp_K2::SetScaleXY(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, const float ScaleXY)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightSculptStamp::ScaleXY, ScaleXY);
}

void UVoxelHeightSculptStamp_K2::SetStoreRelativeHeights(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, const bool bStoreRelativeHeights)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightSculptStamp::bStoreRelativeHeights, bStoreRelativeHeights);
}

void UVoxelHeightSculptStamp_K2::SetTargetPrecision(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, const float TargetPrecision)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightSculptStamp::TargetPrecision, TargetPrecision);
}

void UVoxelHeightSculptStamp_K2::SetIsInfinite(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, const bool bIsInfinite)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightSculptStamp::bIsInfinite, bIsInfinite);
}

void UVoxelHeightSculptStamp_K2::SetNearMaxLOD(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, const int32 NearMaxLOD)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightSculptStamp::NearMaxLOD, NearMaxLOD);
}

void UVoxelHeightSculptStamp_K2::SetMidMaxLOD(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, const int32 MidMaxLOD)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightSculptStamp::MidMaxLOD, MidMaxLOD);
}

// The member is a pointer wrapper and not a raw pointer, so the assignment is made inside a
// lambda, where the conversion takes place. The lambda captures by reference and therefore must
// not outlive this call.
void UVoxelHeightSculptStamp_K2::SetStackOverride(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, UVoxelLayerStack* StackOverride)
{
	VoxelStampBlueprint::Edit<FVoxelHeightSculptStamp>(Stamp, OutStamp, [&](FVoxelHeightSculptStamp& Target) { Target.StackOverride = StackOverride; });
}
