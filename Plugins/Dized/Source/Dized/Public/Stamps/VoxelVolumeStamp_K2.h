/*
 * Gives Blueprint graphs static nodes for the editable fields of FVoxelVolumeStamp, keeping no
 * state of its own. A graph obtains a volume reference from CastToVolumeStamp, Make or MakeCopy,
 * reads it through pure getters and changes it through callable setters. Inputs are passed by
 * value or const reference, which Blueprint shows as input pins; results come back through
 * non-const references, which it shows as output pins. The legacy VoxelLayers array and the two
 * bDisableEditing flags have no node here.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelVolumeStamp_K2.generated.h"

// Blueprint access to the properties of volume stamps (Stamps/VoxelVolumeStamp.h): cast, break and
// set through a stamp reference. Game thread.
UCLASS()
class UVoxelVolumeStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static void Break(const FVoxelVolumeStampRef& Stamp);

	// A reference sharing Stamp's holder when it holds a volume stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static FVoxelVolumeStampRef CastToVolumeStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// The array is the caller's: editing it in a graph changes no stamp until it is handed to
	// SetAdditionalLayers.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void GetAdditionalLayers(const FVoxelVolumeStampRef& Stamp, TArray<UVoxelVolumeLayer*>& AdditionalLayers);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void GetBlendMode(const FVoxelVolumeStampRef& Stamp, EVoxelVolumeBlendMode& BlendMode);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void GetBoundsExtensionMultiplier(const FVoxelVolumeStampRef& Stamp, float& BoundsExtensionMultiplier);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void GetLayer(const FVoxelVolumeStampRef& Stamp, UVoxelVolumeLayer*& Layer);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void GetMaximumBoundsExtension(const FVoxelVolumeStampRef& Stamp, float& MaximumBoundsExtension);

	// A pure node has no execution pin and runs again for each executed node that reads it, so a
	// stamp needed in several places has to be stored in a variable first.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void Make(FVoxelVolumeStampRef& Stamp);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume")
	static void MakeCopy(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& Copy);

	// OutStamp gives the node an output pin, so that setters can be wired one after another.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static void SetAdditionalLayers(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, const TArray<UVoxelVolumeLayer*>& AdditionalLayers);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static void SetBlendMode(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, EVoxelVolumeBlendMode BlendMode);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static void SetBoundsExtensionMultiplier(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, float BoundsExtensionMultiplier);

	// A null layer is accepted.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static void SetLayer(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, UVoxelVolumeLayer* Layer);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume")
	static void SetMaximumBoundsExtension(const FVoxelVolumeStampRef& Stamp, FVoxelVolumeStampRef& OutStamp, float MaximumBoundsExtension);
};
