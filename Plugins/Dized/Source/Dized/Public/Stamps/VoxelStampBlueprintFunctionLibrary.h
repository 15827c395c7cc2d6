#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Messages/VoxelMessage.h"
#include "Stamps/VoxelStampRef.h"
#include "VoxelStampBlueprintFunctionLibrary.generated.h"

// The base of the stamp Blueprint libraries, one per stamp structure. Every function takes a
// stamp reference and edits the stamp it shares in place: a getter copies a property out (its
// type's default, and "Stamp is invalid" reported, when the reference holds no stamp of the
// library's kind); a setter hands back the same reference as OutStamp, assigns the property and
// sends one update (FVoxelStampRef::Update), which reaches the stamp manager only when the stamp
// is registered. Only Make and MakeCopy create stamps.
//
//     FVoxelStampRef Out;
//     UVoxelStamp_K2::SetPriority(Ref, Out, 3);   // Out shares Ref's stamp
//
// Game thread (Blueprint execution). Errors are reported and never stop the caller.
UCLASS(Abstract)
class UVoxelStampBlueprintFunctionLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()
};

// What the typed libraries share: find the stamp of the library's kind, read or edit it.
namespace VoxelStampBlueprint
{
	// The stamp of Ref when it is a StampType; else null, after reporting "Stamp is invalid".
	template <typename StampType, typename RefType>
	StampType* FindStamp(const RefType& Ref)
	{
		FVoxelStamp* Stamp = Ref.GetStamp();
		if (!Stamp || !Stamp->IsA<StampType>())
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Stamp is invalid"));
			return nullptr;
		}
		return static_cast<StampType*>(Stamp);
	}

	// OutValue is Default unless Ref holds a StampType.
	template <typename StampType, typename RefType, typename ValueType>
	void Get(const RefType& Ref, ValueType StampType::*Member, ValueType& OutValue, const ValueType& Default = ValueType())
	{
		OutValue = Default;
		if (const StampType* Stamp = FindStamp<StampType>(Ref))
		{
			OutValue = Stamp->*Member;
		}
	}

	// OutRef shares Ref's holder; Edit runs on the stamp and one update follows, when Ref holds a
	// StampType.
	template <typename StampType, typename RefType, typename EditType>
	void Edit(const RefType& Ref, RefType& OutRef, EditType&& EditStamp)
	{
		OutRef = Ref;
		if (StampType* Stamp = FindStamp<StampType>(Ref))
		{
			EditStamp(*Stamp);
			FVoxelStampRef::Update(Ref);
		}
	}

	template <typename StampType, typename RefType, typename ValueType>
	void Set(const RefType& Ref, RefType& OutRef, ValueType StampType::*Member, const ValueType& Value)
	{
		Edit<StampType>(Ref, OutRef, [&](StampType& Stamp) { Stamp.*Member = Value; });
	}

	// The properties every height or volume stamp has, in the Make and Break parameter order of the
	// typed libraries.
	template <typename StampType, typename LayerType, typename BlendModeType>
	void WriteLayerStamp(
		StampType& Stamp,
		LayerType* Layer,
		const BlendModeType BlendMode,
		const TArray<LayerType*>& AdditionalLayers,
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
		Stamp.Layer = Layer;
		Stamp.BlendMode = BlendMode;
		Stamp.AdditionalLayers.Reset();
		Stamp.AdditionalLayers.Append(AdditionalLayers);
		Stamp.Transform = Transform;
		Stamp.Behavior = Behavior;
		Stamp.Priority = Priority;
		Stamp.Smoothness = Smoothness;
		Stamp.MetadataOverrides = MetadataOverrides;
		Stamp.StampSeed = StampSeed;
		Stamp.LODRange = LODRange;
		Stamp.bDisableStampSelection = bDisableStampSelection;
		Stamp.bApplyOnVoid = bApplyOnVoid;
	}

	template <typename StampType, typename LayerType, typename BlendModeType>
	void ReadLayerStamp(
		const StampType& Stamp,
		LayerType*& Layer,
		BlendModeType& BlendMode,
		TArray<LayerType*>& AdditionalLayers,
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
		Layer = Stamp.Layer;
		BlendMode = Stamp.BlendMode;
		AdditionalLayers.Reset();
		AdditionalLayers.Append(Stamp.AdditionalLayers);
		Transform = Stamp.Transform;
		Behavior = Stamp.Behavior;
		Priority = Stamp.Priority;
		Smoothness = Stamp.Smoothness;
		MetadataOverrides = Stamp.MetadataOverrides;
		StampSeed = Stamp.StampSeed;
		LODRange = Stamp.LODRange;
		bDisableStampSelection = Stamp.bDisableStampSelection;
		bApplyOnVoid = Stamp.bApplyOnVoid;
	}
}
