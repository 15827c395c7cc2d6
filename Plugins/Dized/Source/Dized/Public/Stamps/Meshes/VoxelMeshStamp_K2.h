#pragma once

#include "CoreMinimal.h"
#include "Stamps/Meshes/VoxelMeshStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelMeshStamp_K2.generated.h"

class UVoxelStaticMesh;

// Blueprint access to mesh stamps: Make and Break with every property, and the mesh, surface type
// and sampling of a stamp.
//
//     FVoxelMeshStampRef Stamp;
//     UVoxelMeshStamp_K2::Make(Stamp, Rock, nullptr, true, Layer, EVoxelVolumeBlendMode::Additive, ...);
//     UVoxelMeshStamp_K2::SetUseTricubic(Stamp, Stamp, false);
UCLASS()
class UVoxelMeshStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// A new mesh stamp with these values; the legacy mesh and material stay null.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Mesh")
	static void Make(FVoxelMeshStampRef& Stamp, UVoxelStaticMesh* NewMesh, UVoxelSurfaceTypeInterface* SurfaceType, bool bUseTricubic, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid);

	// A reference without a mesh stamp breaks into the defaults.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Mesh")
	static void Break(const FVoxelMeshStampRef& Stamp, UVoxelStaticMesh*& NewMesh, UVoxelSurfaceTypeInterface*& SurfaceType, bool& bUseTricubic, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Mesh")
	static void GetNewMesh(const FVoxelMeshStampRef& Stamp, UVoxelStaticMesh*& NewMesh);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Mesh")
	static void SetNewMesh(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& OutStamp, UVoxelStaticMesh* NewMesh);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Mesh")
	static void GetSurfaceType(const FVoxelMeshStampRef& Stamp, UVoxelSurfaceTypeInterface*& SurfaceType);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Mesh")
	static void SetSurfaceType(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& OutStamp, UVoxelSurfaceTypeInterface* SurfaceType);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Mesh")
	static void GetUseTricubic(const FVoxelMeshStampRef& Stamp, bool& bUseTricubic);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Mesh")
	static void SetUseTricubic(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& OutStamp, bool bUseTricubic);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Mesh")
	static void MakeCopy(const FVoxelMeshStampRef& Stamp, FVoxelMeshStampRef& Copy);

	// A reference sharing Stamp's holder when it holds a mesh stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Mesh")
	static FVoxelMeshStampRef CastToMeshStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);
};
