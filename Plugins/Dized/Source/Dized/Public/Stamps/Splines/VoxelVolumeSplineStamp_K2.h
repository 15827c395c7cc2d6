/*
 * Lets Blueprint graphs build, take apart, narrow, edit and copy volume spline stamps by way of
 * FVoxelVolumeSplineStampRef. The functions are static and the class keeps no state, so each call
 * works on the reference it is handed. Non-const reference parameters become output pins, const
 * ones inputs.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelVolumeSplineStamp_K2.generated.h"

// Volume spline stamps in Blueprints (Stamps/Splines/VoxelVolumeSplineStamp.h). Make leaves the parameter
// overrides empty; they are set through UVoxelParameterBlueprintLibrary.
UCLASS()
class UVoxelVolumeSplineStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// No parameter declares a default, so an unconnected number or flag pin passes zero or false
	// instead of the struct's own default: Smoothness arrives as 0, not 100, and bApplyOnVoid as
	// false, not true.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Spline")
	static void Make(
		FVoxelVolumeSplineStampRef& Stamp,
		UVoxelVolumeSplineGraph* Graph,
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

	// Outputs follow the order of Make's inputs, so keep both lists in step. Parameter overrides
	// have no pin here, so wiring Break into Make gives a stamp without them.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Spline")
	static void Break(
		const FVoxelVolumeSplineStampRef& Stamp,
		UVoxelVolumeSplineGraph*& Graph,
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

	// A reference sharing Stamp's holder when it holds a volume spline stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Spline")
	static FVoxelVolumeSplineStampRef CastToVolumeSplineStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// Graph can come back null: a default-constructed reference holds a stamp with no graph.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Spline")
	static void GetGraph(const FVoxelVolumeSplineStampRef& Stamp, UVoxelVolumeSplineGraph*& Graph);

	// Keeps the parameter overrides.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Spline")
	static void SetGraph(const FVoxelVolumeSplineStampRef& Stamp, FVoxelVolumeSplineStampRef& OutStamp, UVoxelVolumeSplineGraph* Graph);

	// Unlike the cast, which hands back the same holder, this has a separate Copy output.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Spline")
	static void MakeCopy(const FVoxelVolumeSplineStampRef& Stamp, FVoxelVolumeSplineStampRef& Copy);
};
