/*
 * Exposes volume graph stamps to Blueprint graphs as stateless static nodes that pass stamp
 * references from pin to pin. Make gathers separate values into a stamp reference and Break
 * spreads one out again, while the cast narrows a general stamp reference to this type. Parameters
 * taken by non-const reference become output pins, so results leave through them rather than
 * through return values, except in the cast.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelVolumeGraphStamp_K2.generated.h"

// Volume graph stamps in Blueprints (Stamps/Graphs/VoxelVolumeGraphStamp.h). Make leaves the parameter
// overrides empty; they are set through UVoxelParameterBlueprintLibrary.
UCLASS()
class UVoxelVolumeGraphStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Pure, so the node has no execution pin and is evaluated again for each executing node that
	// reads it.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Graph")
	static void Make(
		FVoxelVolumeGraphStampRef& Stamp,
		UVoxelVolumeGraph* Graph,
		UVoxelVolumeLayer* Layer,
		EVoxelVolumeBlendMode BlendMode,
		const TArray<UVoxelVolumeLayer*>& AdditionalLayers,
		float BoundsExtensionMultiplier,
		float MaximumBoundsExtension,
		const FTransform& Transform,
		EVoxelStampBehavior Behavior,
		int32 Priority,
		float Smoothness,
		const FVoxelMetadataOverrides& MetadataOverrides,
		const FVoxelExposedSeed& StampSeed,
		const FVoxelStampLODRange& LODRange,
		bool bDisableStampSelection,
		bool bApplyOnVoid);

	// Outputs follow the order and names of Make's inputs. Parameter overrides are not among them,
	// so feeding Break into Make yields a stamp without the overrides of the source.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Graph")
	static void Break(
		const FVoxelVolumeGraphStampRef& Stamp,
		UVoxelVolumeGraph*& Graph,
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
		bool& bApplyOnVoid);

	// A reference sharing Stamp's holder when it holds a volume graph stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Graph")
	static FVoxelVolumeGraphStampRef CastToVolumeGraphStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// Pure, unlike SetGraph, which needs an execution pin because it must run at a definite point.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Graph")
	static void GetGraph(const FVoxelVolumeGraphStampRef& Stamp, UVoxelVolumeGraph*& Graph);

	// Keeps the parameter overrides.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Graph")
	static void SetGraph(const FVoxelVolumeGraphStampRef& Stamp, FVoxelVolumeGraphStampRef& OutStamp, UVoxelVolumeGraph* Graph);

	// As a pure node it runs again for each executing node that reads Copy; store the result in a
	// variable when several nodes must work on one copy.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Graph")
	static void MakeCopy(const FVoxelVolumeGraphStampRef& Stamp, FVoxelVolumeGraphStampRef& Copy);
};
