/*
 * Handles the graph here and passes the layer properties on to the general layer stamp functions.
 * Write and Read mirror each other, so a property added to one belongs in the other too. Both work
 * on a stamp the caller has already found, while GetGraph looks it up from a reference.
 */
#pragma once

// What the height and the volume graph stamp Blueprint libraries share: the properties common to
// both families, written by Make and read by Break in the libraries' parameter order.

#include "CoreMinimal.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"

namespace VoxelGraphStampBlueprint
{
	template <typename StampType, typename GraphType, typename LayerType, typename BlendModeType>
	void Write(
		StampType& Stamp,
		GraphType* Graph,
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
		Stamp.Graph = Graph;
		// Arguments go by position, and the two trailing bools would swap without a compile error.
		VoxelStampBlueprint::WriteLayerStamp(Stamp, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	}

	// Overwrites the outputs from an existing stamp; the caller deals with an empty reference
	// beforehand.
	template <typename StampType, typename GraphType, typename LayerType, typename BlendModeType>
	void Read(
		const StampType& Stamp,
		GraphType*& Graph,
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
		Graph = Stamp.Graph;
		VoxelStampBlueprint::ReadLayerStamp(Stamp, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	}

	template <typename StampType, typename RefType, typename GraphType>
	void GetGraph(const RefType& Ref, GraphType*& Graph)
	{
		// Cleared first, so the output is defined even when Ref holds no StampType.
		Graph = nullptr;
		if (const StampType* Stamp = VoxelStampBlueprint::FindStamp<StampType>(Ref))
		{
			Graph = Stamp->Graph;
		}
	}
}
