/*
 * Exposes the height sculpt stamp to Blueprint graphs as static nodes that take a stamp reference
 * and keep no state of their own. Make fills a reference from separate values and Break takes one
 * apart in the same parameter order, while the getters and setters each handle a single property
 * declared by FVoxelHeightSculptStamp. Setters write through a const reference because the stamp
 * sits in a holder shared by copies of that reference, so call MakeCopy first when a change must
 * stay local.
 */
#pragma once

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelHeightSculptStamp_K2.generated.h"

// Height sculpt stamps in Blueprints (Sculpt/Height/VoxelHeightSculptStamp.h): make, break, copy,
// cast, and read or change one property.
//
//     FVoxelHeightSculptStampRef Out;
//     UVoxelHeightSculptStamp_K2::SetScaleXY(Ref, Out, 50.f);   // every copy of Ref sees 50
//
// Values are stored as given, unchecked. Break, the getters and the setters report "Stamp is
// invalid" for an empty reference, and Break then gives zeros (not the stamp's defaults). Game
// thread.
UCLASS()
class UVoxelHeightSculptStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Stamp is a non-const reference, which Unreal turns into an output pin. The values up to
	// StackOverride are the properties FVoxelHeightSculptStamp declares itself. Parameter names
	// become pin names, so renaming one can disconnect pins in existing graphs.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void Make(
		FVoxelHeightSculptStampRef& Stamp,
		float ScaleXY,
		bool bStoreRelativeHeights,
		float TargetPrecision,
		bool bIsInfinite,
		int32 NearMaxLOD,
		int32 MidMaxLOD,
		UVoxelLayerStack* StackOverride,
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

	// A pure node has no execution pins and runs again for each node that uses its outputs. Wiring
	// the outputs for an empty reference into Make passes on a ScaleXY of 0, not the default 100.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void Break(
		const FVoxelHeightSculptStampRef& Stamp,
		float& ScaleXY,
		bool& bStoreRelativeHeights,
		float& TargetPrecision,
		bool& bIsInfinite,
		int32& NearMaxLOD,
		int32& MidMaxLOD,
		UVoxelLayerStack*& StackOverride,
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

	// A new holder with a copy of the stamp; an empty reference copies to an empty one, silently.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void MakeCopy(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& Copy);

	// A reference sharing Stamp's holder when it holds a height sculpt stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static FVoxelHeightSculptStampRef CastToHeightSculptStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetScaleXY(const FVoxelHeightSculptStampRef& Stamp, float& ScaleXY);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetStoreRelativeHeights(const FVoxelHeightSculptStampRef& Stamp, bool& bStoreRelativeHeights);

	// The step is in local height units, not world units.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetTargetPrecision(const FVoxelHeightSculptStampRef& Stamp, float& TargetPrecision);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetIsInfinite(const FVoxelHeightSculptStampRef& Stamp, bool& bIsInfinite);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetNearMaxLOD(const FVoxelHeightSculptStampRef& Stamp, int32& NearMaxLOD);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetMidMaxLOD(const FVoxelHeightSculptStampRef& Stamp, int32& MidMaxLOD);

	// Null means no override: FindStackLayer then searches the voxel worlds for a stack that holds
	// the layer.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height Sculpt")
	static void GetStackOverride(const FVoxelHeightSculptStampRef& Stamp, UVoxelLayerStack*& StackOverride);

	// World units per cell: 16 cells span 1600 units at 100 and 800 at 50.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetScaleXY(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, float ScaleXY);

	// Packed heights carry their own bRelative flag, so tiles already built keep the mode they
	// were packed with.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetStoreRelativeHeights(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, bool bStoreRelativeHeights);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetTargetPrecision(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, float TargetPrecision);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetIsInfinite(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, bool bIsInfinite);

	// GetLevel tests this limit first, and it is inclusive: with 3 and a MidMaxLOD of 6, LOD 3
	// reads near chunks, LOD 4 mid and LOD 7 far.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetNearMaxLOD(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, int32 NearMaxLOD);

	// At or below NearMaxLOD this leaves no mid range: with limits 6 and 3, LOD 6 is still near
	// and LOD 7 is already far.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetMidMaxLOD(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, int32 MidMaxLOD);

	// A stack set here must hold the stamp's layer, or FindStackLayer reports the reason and
	// returns nothing.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height Sculpt")
	static void SetStackOverride(const FVoxelHeightSculptStampRef& Stamp, FVoxelHeightSculptStampRef& OutStamp, UVoxelLayerStack* StackOverride);
};
