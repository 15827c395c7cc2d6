/*
 * Static Blueprint nodes create, take apart, cast, copy and retarget height spline stamps. A
 * reference comes from Make, MakeCopy or CastToHeightSplineStamp; SetGraph swaps its graph and
 * passes it on as OutStamp. The spline has no pin here, because the stamp takes it from the spline
 * component beside its stamp component.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelHeightSplineStamp_K2.generated.h"

// Height spline stamps in Blueprints (Stamps/Splines/VoxelHeightSplineStamp.h). Make leaves the parameter
// overrides empty; they are set through UVoxelParameterBlueprintLibrary.
UCLASS()
class UVoxelHeightSplineStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Pure, unlike the Make nodes of the shape libraries: with no execution pin it can be
	// evaluated again for each node that uses its output, so two consumers need not receive the
	// same stamp.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Spline")
	static void Make(
		FVoxelHeightSplineStampRef& Stamp,
		UVoxelHeightSplineGraph* Graph,
		UVoxelHeightLayer* Layer,
		EVoxelHeightBlendMode BlendMode,
		const TArray<UVoxelHeightLayer*>& AdditionalLayers,
		float HeightPaddingMultiplier,
		const FTransform& Transform,
		EVoxelStampBehavior Behavior,
		int32 Priority,
		float Smoothness,
		const FVoxelMetadataOverrides& MetadataOverrides,
		const FVoxelExposedSeed& StampSeed,
		const FVoxelStampLODRange& LODRange,
		bool bDisableStampSelection,
		bool bApplyOnVoid);

	// No output carries the parameter overrides, so feeding these values into Make yields a stamp
	// with empty overrides even when the source had some.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Spline")
	static void Break(
		const FVoxelHeightSplineStampRef& Stamp,
		UVoxelHeightSplineGraph*& Graph,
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
		bool& bApplyOnVoid);

	// A reference sharing Stamp's holder when it holds a height spline stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Spline")
	static FVoxelHeightSplineStampRef CastToHeightSplineStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// Graph can come back null, since a default-constructed reference already holds a stamp
	// without one.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Spline")
	static void GetGraph(const FVoxelHeightSplineStampRef& Stamp, UVoxelHeightSplineGraph*& Graph);

	// Keeps the parameter overrides.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Spline")
	static void SetGraph(const FVoxelHeightSplineStampRef& Stamp, FVoxelHeightSplineStampRef& OutStamp, UVoxelHeightSplineGraph* Graph);

	// Use this when edits must not reach the source; a reference from CastToHeightSplineStamp
	// shares the source's holder.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Spline")
	static void MakeCopy(const FVoxelHeightSplineStampRef& Stamp, FVoxelHeightSplineStampRef& Copy);
};
