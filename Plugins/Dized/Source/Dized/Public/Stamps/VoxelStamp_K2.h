#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelSeed.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelStamp_K2.generated.h"

class UVoxelFloatMetadata;
class UVoxelLinearColorMetadata;

// Blueprint access to the properties every stamp has (Stamps/VoxelStamp.h), for any stamp
// reference. Setters give the edited reference in OutStamp; a null metadata is reported.
UCLASS()
class UVoxelStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void AddBehavior(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, EVoxelStampBehavior Behavior);

	// Appends an override, even when the metadata has one already; a null metadata is reported.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void AddColorMetadataOverride(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, UVoxelLinearColorMetadata* Metadata, FLinearColor Value);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void AddFloatMetadataOverride(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, UVoxelFloatMetadata* Metadata, float Value);

	// Nothing to break for the base structure.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void Break(const FVoxelStampRef& Stamp);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetBehavior(const FVoxelStampRef& Stamp, EVoxelStampBehavior& Behavior);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetLODRange(const FVoxelStampRef& Stamp, FVoxelStampLODRange& Range);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetMetadataOverrides(const FVoxelStampRef& Stamp, FVoxelMetadataOverrides& MetadataOverrides);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetPriority(const FVoxelStampRef& Stamp, int32& Priority);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetSmoothness(const FVoxelStampRef& Stamp, float& Smoothness);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetStampSeed(const FVoxelStampRef& Stamp, FVoxelExposedSeed& Seed);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void GetTransform(const FVoxelStampRef& Stamp, FTransform& Transform);

	// Every bit of Behavior is set (an empty mask: true).
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static bool HasBehavior(const FVoxelStampRef& Stamp, EVoxelStampBehavior Behavior);

	// The reference holds a stamp; never reports.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static bool IsValid(const FVoxelStampRef& Stamp);

	// An empty reference.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	static void Make(FVoxelStampRef& Stamp);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void MakeCopy(const FVoxelStampRef& Stamp, FVoxelStampRef& Copy);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void RemoveBehavior(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, EVoxelStampBehavior Behavior);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetBehavior(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, EVoxelStampBehavior Behavior);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetLODRange(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, FVoxelStampLODRange Range);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetMetadataOverrides(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FVoxelMetadataOverrides& MetadataOverrides);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetPriority(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, int32 Priority);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetSmoothness(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, float Smoothness);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetStampSeed(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FVoxelExposedSeed& Seed);

	// The stamp's own transform: a stamp component overwrites it with its own at its next update.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	static void SetTransform(const FVoxelStampRef& Stamp, FVoxelStampRef& OutStamp, const FTransform& Transform);
};
