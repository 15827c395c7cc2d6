/*
 * Blueprint functions for the fields that height stamps of different kinds have in common. Getters
 * look up the stamp behind the reference and read one field; setters take a const reference and
 * deliver the edited stamp through OutStamp. Fields that need no special handling go through a
 * member pointer, while the layer fields are read and written explicitly.
 */
#include "Stamps/VoxelHeightStamp_K2.h"

void UVoxelHeightStamp_K2::Break(const FVoxelHeightStampRef& Stamp)
{
}

FVoxelHeightStampRef UVoxelHeightStamp_K2::CastToHeightStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelHeightStampRef>(Stamp, Result);
}

void UVoxelHeightStamp_K2::GetAdditionalLayers(const FVoxelHeightStampRef& Stamp, TArray<UVoxelHeightLayer*>& AdditionalLayers)
{
	// Emptied before the lookup, so the result is an empty list when the reference holds no height
	// stamp, and old entries never mix with new ones.
	AdditionalLayers.Reset();
	if (const FVoxelHeightStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelHeightStamp>(Stamp))
	{
		AdditionalLayers.Append(Target->AdditionalLayers);
	}
}

void UVoxelHeightStamp_K2::GetBlendMode(const FVoxelHeightStampRef& Stamp, EVoxelHeightBlendMode& BlendMode)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelHeightStamp::BlendMode, BlendMode, EVoxelHeightBlendMode::Max);
}

void UVoxelHeightStamp_K2::GetHeightPaddingMultiplier(const FVoxelHeightStampRef& Stamp, float& HeightPaddingMultiplier)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelHeightStamp::HeightPaddingMultiplier, HeightPaddingMultiplier);
}

void UVoxelHeightStamp_K2::GetLayer(const FVoxelHeightStampRef& Stamp, UVoxelHeightLayer*& Layer)
{
	// Makes null the answer for a reference without a height stamp.
	Layer = nullptr;
	if (const FVoxelHeightStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelHeightStamp>(Stamp))
	{
		Layer = Target->Layer;
	}
}

void UVoxelHeightStamp_K2::Make(FVoxelHeightStampRef& Stamp)
{
	// Sets a fresh holder without filling in any stamp field, unlike the height graph version of
	// Make, which wraps a complete stamp.
	Stamp.Holder = FVoxelStampRefInner::Create();
}

void UVoxelHeightStamp_K2::MakeCopy(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& Copy)
{
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

void UVoxelHeightStamp_K2::SetAdditionalLayers(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, const TArray<UVoxelHeightLayer*>& AdditionalLayers)
{
	VoxelStampBlueprint::Edit<FVoxelHeightStamp>(Stamp, OutStamp, [&](FVoxelHeightStamp& Target)
	{
		// The given list replaces the old one, so passing an empty array removes all additional
		// layers.
		Target.AdditionalLayers.Reset();
		Target.AdditionalLayers.Append(AdditionalLayers);
	});
}

void UVoxelHeightStamp_K2::SetBlendMode(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, const EVoxelHeightBlendMode BlendMode)
{
	// The member pointer tells Set which field to write, so no callback is needed.
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightStamp::BlendMode, BlendMode);
}

void UVoxelHeightStamp_K2::SetHeightPaddingMultiplier(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, const float HeightPaddingMultiplier)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelHeightStamp::HeightPaddingMultiplier, HeightPaddingMultiplier);
}

void UVoxelHeightStamp_K2::SetLayer(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, UVoxelHeightLayer* Layer)
{
	// A null Layer is stored as it is; this callback does not put the default layer in its place.
	VoxelStampBlueprint::Edit<FVoxelHeightStamp>(Stamp, OutStamp, [&](FVoxelHeightStamp& Target) { Target.Layer = Layer; });
}
