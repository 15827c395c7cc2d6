/*
 * Lets Blueprints read and change the properties that all stamps share, through a stamp reference.
 * Getters and setters pass a pointer to the FVoxelStamp member to the VoxelStampBlueprint helpers,
 * while changes that depend on the current value run as a lambda on the stamp. The functions that
 * change a stamp also hand a reference back in OutStamp, so that calls can be chained. Metadata
 * overrides take a path of their own, because a null metadata is reported there.
 */
#include "Stamps/VoxelStamp_K2.h"

#include "Metadata/VoxelMetadata.h"

namespace
{
	// Appends {Metadata, Value} unless Metadata is null, which is reported.
	void AddMetadataOverride(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, UVoxelMetadata* Metadata, const FVoxelPinValue& Value)
	{
		// Assigned before the checks, so the caller gets its reference back on the early returns
		// too.
		OutStamp = Stamp;
		FVoxelStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelStamp>(Stamp);
		// Looked up before Metadata is checked: a reference without a stamp returns silently, even
		// when the metadata is null as well.
		if (!Target)
		{
			return;
		}
		if (!Metadata)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Metadata is null"));
			return;
		}
		// Appends without searching for the same metadata, so two calls with one metadata leave
		// two entries. The returned reference points into the array and is good only until the
		// array next grows.
		FVoxelMetadataOverride& Override = Target->MetadataOverrides.Overrides.AddDefaulted_GetRef();
		Override.Metadata = Metadata;
		Override.Value = Value;
		// Comes last, once the new entry has both its metadata and its value.
		FVoxelStampRef::Update(Stamp);
	}
}

void UVoxelStamp_K2::AddBehavior(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const EVoxelStampBehavior Behavior)
{
	// Flags already set are kept: adding bit 2 to a behavior of 1 gives 3.
	VoxelStampBlueprint::Edit<FVoxelStamp>(Stamp, OutStamp, [&](FVoxelStamp& Target) { Target.Behavior |= Behavior; });
}

void UVoxelStamp_K2::AddColorMetadataOverride(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, UVoxelLinearColorMetadata* Metadata, const FLinearColor Value)
{
	// The typed metadata parameter pairs a color metadata with a color value; the shared helper
	// takes the base class and could not check that.
	AddMetadataOverride(Stamp, OutStamp, Metadata, FVoxelPinValue::Make(Value));
}

void UVoxelStamp_K2::AddFloatMetadataOverride(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, UVoxelFloatMetadata* Metadata, const float Value)
{
	AddMetadataOverride(Stamp, OutStamp, Metadata, FVoxelPinValue::Make(Value));
}

void UVoxelStamp_K2::Break(const FVoxelStampRef& Stamp)
{
}

void UVoxelStamp_K2::GetBehavior(const FVoxelStampRef& Stamp, EVoxelStampBehavior& Behavior)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::Behavior, Behavior, EVoxelStampBehavior::None);
}

void UVoxelStamp_K2::GetLODRange(const FVoxelStampRef& Stamp, FVoxelStampLODRange& Range)
{
	// The empty interval: nothing a stamp could hold.
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::LODRange, Range, FVoxelStampLODRange{MAX_int32, MIN_int32});
}

void UVoxelStamp_K2::GetMetadataOverrides(const FVoxelStampRef& Stamp, FVoxelMetadataOverrides& MetadataOverrides)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::MetadataOverrides, MetadataOverrides);
}

void UVoxelStamp_K2::GetPriority(const FVoxelStampRef& Stamp, int32& Priority)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::Priority, Priority);
}

void UVoxelStamp_K2::GetSmoothness(const FVoxelStampRef& Stamp, float& Smoothness)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::Smoothness, Smoothness);
}

void UVoxelStamp_K2::GetStampSeed(const FVoxelStampRef& Stamp, FVoxelExposedSeed& Seed)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::StampSeed, Seed);
}

void UVoxelStamp_K2::GetTransform(const FVoxelStampRef& Stamp, FTransform& Transform)
{
	VoxelStampBlueprint::Get(Stamp, &FVoxelStamp::Transform, Transform, FTransform::Identity);
}

bool UVoxelStamp_K2::HasBehavior(const FVoxelStampRef& Stamp, const EVoxelStampBehavior Behavior)
{
	const FVoxelStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelStamp>(Stamp);
	// Every flag in Behavior must be set, not just one of them. Asking for None is true for any
	// stamp found, and a reference without a stamp gives false.
	return Target && EnumHasAllFlags(Target->Behavior, Behavior);
}

bool UVoxelStamp_K2::IsValid(const FVoxelStampRef& Stamp)
{
	return Stamp.IsValid();
}

void UVoxelStamp_K2::Make(FVoxelStampRef& Stamp)
{
	// A default-constructed reference, not one built around a new stamp as
	// UVoxelVolumeGraphStamp_K2::Make does.
	Stamp = FVoxelStampRef();
}

void UVoxelStamp_K2::MakeCopy(const FVoxelStampRef& Stamp, FVoxelStampRef& Copy)
{
	Copy = FVoxelStampRef::MakeCopy(Stamp);
}

void UVoxelStamp_K2::RemoveBehavior(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const EVoxelStampBehavior Behavior)
{
	// Clears only the given bits: removing 2 from 3 leaves 1, and removing a flag that is not set
	// changes nothing.
	VoxelStampBlueprint::Edit<FVoxelStamp>(Stamp, OutStamp, [&](FVoxelStamp& Target) { Target.Behavior &= ~Behavior; });
}

void UVoxelStamp_K2::SetBehavior(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const EVoxelStampBehavior Behavior)
{
	// Replaces the whole mask, so flags missing from Behavior are lost; AddBehavior and
	// RemoveBehavior keep the others.
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::Behavior, Behavior);
}

void UVoxelStamp_K2::SetLODRange(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FVoxelStampLODRange Range)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::LODRange, Range);
}

void UVoxelStamp_K2::SetMetadataOverrides(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FVoxelMetadataOverrides& MetadataOverrides)
{
	// Replaces the whole set, including entries appended earlier by the Add functions.
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::MetadataOverrides, MetadataOverrides);
}

void UVoxelStamp_K2::SetPriority(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const int32 Priority)
{
	// Negative values are fine: the stamp tree flips the sign bit before it sorts, so -1 becomes
	// 0x7FFFFFFF and comes before 0, which becomes 0x80000000. Higher priorities are applied
	// later.
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::Priority, Priority);
}

void UVoxelStamp_K2::SetSmoothness(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const float Smoothness)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::Smoothness, Smoothness);
}

void UVoxelStamp_K2::SetStampSeed(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FVoxelExposedSeed& Seed)
{
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::StampSeed, Seed);
}

void UVoxelStamp_K2::SetTransform(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FTransform& Transform)
{
	// Position also decides order: the stamp tree sorts stamps of equal priority and blend order
	// by Z, then X, then Y in layer space, so moving a stamp can change which one is applied last.
	VoxelStampBlueprint::Set(Stamp, OutStamp, &FVoxelStamp::Transform, Transform);
}
