/*
 * Exposes height graph stamps to Blueprints as static nodes that work on stamp references and hand
 * their results back through non-const reference parameters, which become output pins. Pure nodes
 * build, take apart, read and copy a stamp; casting and changing the graph are callable nodes, so
 * they run at a fixed point in the execution flow.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelHeightGraphStamp_K2.generated.h"

// Height graph stamps in Blueprints (Stamps/Graphs/VoxelHeightGraphStamp.h). Make leaves the parameter
// overrides empty; they are set through UVoxelParameterBlueprintLibrary.
UCLASS()
class UVoxelHeightGraphStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// The parameters after Stamp match Break's in name and order, so a property added to one needs
	// its counterpart in the other.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Graph")
	static void Make(
		FVoxelHeightGraphStampRef& Stamp,
		UVoxelHeightGraph* Graph,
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

	// Parameter overrides have no pin here, so feeding these outputs into Make yields a stamp
	// without them.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Graph")
	static void Break(
		const FVoxelHeightGraphStampRef& Stamp,
		UVoxelHeightGraph*& Graph,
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

	// A reference sharing Stamp's holder when it holds a height graph stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Graph")
	static FVoxelHeightGraphStampRef CastToHeightGraphStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Graph")
	static void GetGraph(const FVoxelHeightGraphStampRef& Stamp, UVoxelHeightGraph*& Graph);

	// Keeps the parameter overrides.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Graph")
	static void SetGraph(const FVoxelHeightGraphStampRef& Stamp, FVoxelHeightGraphStampRef& OutStamp, UVoxelHeightGraph* Graph);

	// Assigning a reference only shares its stamp. As a pure node this runs again for each
	// executed node that reads Copy, so store the result in a variable before several nodes edit
	// it.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Graph")
	static void MakeCopy(const FVoxelHeightGraphStampRef& Stamp, FVoxelHeightGraphStampRef& Copy);
};
