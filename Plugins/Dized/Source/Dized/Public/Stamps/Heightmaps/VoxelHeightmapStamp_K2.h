/*
 * Exposes heightmap stamp references to Blueprint graphs through static functions, so no library
 * object holds state between calls. Make and Break carry the same stamp properties in the same
 * order, one as inputs and the other as outputs, and a property added to one belongs in the other
 * too. The single-property accessors cover just the heightmap and its two surface type settings;
 * layer, blending, transform and the remaining values pass through Make and Break. A general stamp
 * reference enters through CastToHeightmapStamp, whose Result has to be checked before the
 * returned reference is used.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelHeightmapStamp_K2.generated.h"

// Heightmap stamps in Blueprints (Stamps/Heightmaps/VoxelHeightmapStamp.h). The legacy materials are not
// reachable from here.
UCLASS()
class UVoxelHeightmapStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Stamp is a non-const reference, so Blueprints show it as an output pin. No parameter has a
	// default, so C++ callers must pass every value.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Heightmap")
	static void Make(
		FVoxelHeightmapStampRef& Stamp,
		UVoxelHeightmap* Heightmap,
		UVoxelSurfaceTypeInterface* DefaultSurfaceType,
		const TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes,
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

	// A reference without a heightmap stamp breaks into the defaults (and reports).
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Heightmap")
	static void Break(
		const FVoxelHeightmapStampRef& Stamp,
		UVoxelHeightmap*& Heightmap,
		UVoxelSurfaceTypeInterface*& DefaultSurfaceType,
		TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes,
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

	// A reference sharing Stamp's holder when it holds a heightmap stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Heightmap")
	static FVoxelHeightmapStampRef CastToHeightmapStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Heightmap")
	static void GetDefaultSurfaceType(const FVoxelHeightmapStampRef& Stamp, UVoxelSurfaceTypeInterface*& DefaultSurfaceType);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Heightmap")
	static void GetHeightmap(const FVoxelHeightmapStampRef& Stamp, UVoxelHeightmap*& Heightmap);

	// The entries arrive in the caller's own array. To change one, edit that array and hand all of
	// it to SetWeightmapSurfaceTypes.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Heightmap")
	static void GetWeightmapSurfaceTypes(const FVoxelHeightmapStampRef& Stamp, TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes);

	// Being pure, this runs again for each executing node that reads Copy; store the result in a
	// variable when several nodes must work on the same copy.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Heightmap")
	static void MakeCopy(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& Copy);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Heightmap")
	static void SetDefaultSurfaceType(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& OutStamp, UVoxelSurfaceTypeInterface* DefaultSurfaceType);

	// OutStamp comes before the value, so a C++ call reads SetHeightmap(Stamp, OutStamp,
	// Heightmap).
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Heightmap")
	static void SetHeightmap(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& OutStamp, UVoxelHeightmap* Heightmap);

	// Replaces the whole array.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Heightmap")
	static void SetWeightmapSurfaceTypes(const FVoxelHeightmapStampRef& Stamp, FVoxelHeightmapStampRef& OutStamp, const TArray<FVoxelHeightmapStampWeightmapSurfaceType>& WeightmapSurfaceTypes);
};
