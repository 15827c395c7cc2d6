/*
 * Exposes the volume sculpt stamp to Blueprint graphs as static nodes that keep no state of their
 * own; what persists lives in the stamp behind the reference passed in. Values come back through
 * reference parameters, which Blueprints show as output pins. A setter writes through its
 * reference into the shared stamp and hands a reference on in OutStamp, so setters can be chained.
 * To change one stamp without touching the others that share its holder, a graph has to go through
 * MakeCopy first.
 */
#pragma once

#include "CoreMinimal.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelVolumeSculptStamp_K2.generated.h"

// Volume sculpt stamps in Blueprints (Sculpt/Volume/VoxelVolumeSculptStamp.h): make, break, copy,
// cast, and read or change one property.
//
//     FVoxelVolumeSculptStampRef Out;
//     UVoxelVolumeSculptStamp_K2::SetScale(Ref, Out, 50.f);   // every copy of Ref sees 50
//
// Values are stored as given, unchecked. Break, the getters and the setters report "Stamp is
// invalid" for an empty reference, and Break then gives zeros (not the stamp's defaults). Game
// thread.
UCLASS()
class UVoxelVolumeSculptStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Callable rather than pure, because a pure node runs again for each node that uses its
	// result, and each run would yield another stamp. SculptActor has no pin here: the sculpt
	// component writes it when it hands the stamp out.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void Make(
		FVoxelVolumeSculptStampRef& Stamp,
		float Scale,
		bool bStoreMovableDistances,
		float MaxErrorPercentage,
		bool bIsInfinite,
		int32 NearMaxLOD,
		int32 MidMaxLOD,
		UVoxelLayerStack* StackOverride,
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

	// The outputs follow the order of Make's inputs, so a property added to one belongs at the
	// same place in the other.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void Break(
		const FVoxelVolumeSculptStampRef& Stamp,
		float& Scale,
		bool& bStoreMovableDistances,
		float& MaxErrorPercentage,
		bool& bIsInfinite,
		int32& NearMaxLOD,
		int32& MidMaxLOD,
		UVoxelLayerStack*& StackOverride,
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

	// A new holder with a copy of the stamp; an empty reference copies to an empty one, silently.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void MakeCopy(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& Copy);

	// A reference sharing Stamp's holder when it holds a volume sculpt stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static FVoxelVolumeSculptStampRef CastToVolumeSculptStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// The getters are pure: they have no execution pin and are evaluated when a consuming node
	// runs, so a read placed after a setter sees the new value.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetScale(const FVoxelVolumeSculptStampRef& Stamp, float& Scale);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetStoreMovableDistances(const FVoxelVolumeSculptStampRef& Stamp, bool& bStoreMovableDistances);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetMaxErrorPercentage(const FVoxelVolumeSculptStampRef& Stamp, float& MaxErrorPercentage);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetIsInfinite(const FVoxelVolumeSculptStampRef& Stamp, bool& bIsInfinite);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetNearMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, int32& NearMaxLOD);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetMidMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, int32& MidMaxLOD);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Volume Sculpt")
	static void GetStackOverride(const FVoxelVolumeSculptStampRef& Stamp, UVoxelLayerStack*& StackOverride);

	// Sculpt data are kept in voxels, so a new scale also resizes what is already sculpted: 2
	// voxels span 200 units at 100 and 100 units at 50.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetScale(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, float Scale);

	// Chunks already stored keep their form, as each value block records its own kind in
	// bIsPacked.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetStoreMovableDistances(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, bool bStoreMovableDistances);

	// At 0.5, a chunk whose largest distance is 8 may be off by 0.04; 0 packs 24 bits per sample.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetMaxErrorPercentage(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, float MaxErrorPercentage);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetIsInfinite(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, bool bIsInfinite);

	// GetLevel tests this limit before MidMaxLOD. With 3 and 6, LOD 3 reads near, 4 mid and 7 far;
	// with 6 and 6 no LOD reads mid.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetNearMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, int32 NearMaxLOD);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetMidMaxLOD(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, int32 MidMaxLOD);

	// Null returns to searching the voxel worlds for a stack; a set stack must list the stamp's
	// layer, or no layer is resolved for edits.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Volume Sculpt")
	static void SetStackOverride(const FVoxelVolumeSculptStampRef& Stamp, FVoxelVolumeSculptStampRef& OutStamp, UVoxelLayerStack* StackOverride);
};
