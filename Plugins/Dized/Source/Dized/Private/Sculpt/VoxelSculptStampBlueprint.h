#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"

// What the two sculpt stamp Blueprint libraries share. Their Break starts from zeros rather than
// from a default stamp, so that a script can tell an empty reference from a default one.
namespace VoxelSculptStampBlueprint
{
	// Zeros, nulls and empties, the identity transform and the empty LOD range (Min above Max).
	template <typename LayerType, typename BlendModeType>
	void ResetLayerStampOutputs(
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
		Layer = nullptr;
		BlendMode = BlendModeType(0);
		AdditionalLayers.Reset();
		Transform = FTransform::Identity;
		Behavior = EVoxelStampBehavior(0);
		Priority = 0;
		Smoothness = 0.f;
		MetadataOverrides = FVoxelMetadataOverrides();
		StampSeed = FVoxelExposedSeed();
		LODRange.Min = MAX_int32;
		LODRange.Max = MIN_int32;
		bDisableStampSelection = false;
		bApplyOnVoid = false;
	}

	// Out is the stamp's value when Ref holds a StampType, else zero (reported).
	template <typename StampType, typename RefType, typename ValueType, typename OutType>
	void GetOrZero(const RefType& Ref, ValueType StampType::*Member, OutType& Out)
	{
		Out = OutType();
		if (const StampType* Stamp = VoxelStampBlueprint::FindStamp<StampType>(Ref))
		{
			Out = Stamp->*Member;
		}
	}
}
