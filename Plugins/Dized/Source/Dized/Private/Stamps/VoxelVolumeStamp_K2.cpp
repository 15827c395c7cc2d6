/*
 * Exposes volume stamps to Blueprint as static functions working on stamp references. Getters look
 * the stamp up and write one property to an output parameter, while setters take a reference in
 * and hand one back through OutStamp. Plain values travel by member pointer through
 * VoxelStampBlueprint; the two layer properties are read through FindStamp and written in a lambda
 * given to Edit.
 */
#include "Stamps/VoxelVolumeStamp_K2.h"

void UVoxelVolumeStamp_K2::Break(const FVoxelVolumeStampRef& Stamp)
{
}

FVoxelVolumeStampRef UVoxelVolumeStamp_K2::CastToVolumeStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelVolumeStampRef>(Stamp, Result);
}

void UVoxelVolumeStamp_K2::GetAdditionalLayers(const FVoxelVolumeStampRef& Stamp, TArray<UVoxelVolumeLayer*>& AdditionalLayers)
{
	// Emptied before the lookup, so a reference that yields no volume stamp gives an empty array
	// and not the caller's old content.
	AdditionalLayers.Reset();
	if (const FVoxelVolumeStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelVolumeStamp>(Stamp))
	{
		AdditionalLayers.Append(Target->AdditionalLayers);
	}
}

void UVoxelVolumeStamp_K2::GetBlendMode(const FVoxelVolumeStampRef& Stamp, EVoxelVolumeBlendMode& BlendMode)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelVolumeStamp::BlendMode, BlendMode, EVoxelVolumeBlendMode::Additive);
}

void UVoxelVolumeStamp_K2::GetBoundsExtensionMultiplier(const FVoxelVolumeStampRef& Stamp, float& BoundsExtensionMultiplier)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelVolumeStamp::BoundsExtensionMultiplier, BoundsExtensionMultiplier);
}

void UVoxelVolumeStamp_K2::GetLayer(const FVoxelVolumeStampRef& Stamp, UVoxelVolumeLayer*& Layer)
{
	// Null is the answer when no volume stamp is found.
	Layer = nullptr;
	if (const FVoxelVolumeStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelVolumeStamp>(Stamp))
	{
		Layer = Target->Layer;
	}
}

void UVoxelVolumeStamp_K2::GetMaximumBoundsExtension(const FVoxelVolumeStampRef& Stamp, float& MaximumBoundsExtension)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelVolumeStamp::MaximumBoundsExtension, MaximumBoundsExtension);
}

void UVoxelVolumeStamp_K2::Make(FVoxelVolumeStampRef& Stamp)
{
	// Assigning the holder drops whatever this reference pointed at before.
	Stamp.Holder = FVoxelStampRefInner::Create();
}

void UVoxelVolumeStamp_K2::MakeCopy(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& Copy)
{
	// MakeCopy returns a reference of the base type, so its holder is taken over into the
	// volume-typed one.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

void UVoxelVolumeStamp_K2::SetAdditionalLayers(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, const TArray<UVoxelVolumeLayer*>& AdditionalLayers)
{
	// The lambda captures by reference, so it relies on being run before Edit returns.
	VoxelStampBlueprint::Edit<FVoxelVolumeStamp>(Stamp, OutStamp, [&](FVoxelVolumeStamp& Target)
	{
		// Reset first: the given layers replace the old ones instead of being added to them.
		Target.AdditionalLayers.Reset();
		Target.AdditionalLayers.Append(AdditionalLayers);
	});
}

void UVoxelVolumeStamp_K2::SetBlendMode(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, const EVoxelVolumeBlendMode BlendMode)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeStamp::BlendMode, BlendMode);
}

void UVoxelVolumeStamp_K2::SetBoundsExtensionMultiplier(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, const float BoundsExtensionMultiplier)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeStamp::BoundsExtensionMultiplier, BoundsExtensionMultiplier);
}

void UVoxelVolumeStamp_K2::SetLayer(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, UVoxelVolumeLayer* Layer)
{
	VoxelStampBlueprint::Edit<FVoxelVolumeStamp>(Stamp, OutStamp, [&](FVoxelVolumeStamp& Target) { Target.Layer = Layer; });
}

void UVoxelVolumeStamp_K2::SetMaximumBoundsExtension(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, const float MaximumBoundsExtension)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelVolumeStamp::MaximumBoundsExtension, MaximumBoundsExtension);
}
