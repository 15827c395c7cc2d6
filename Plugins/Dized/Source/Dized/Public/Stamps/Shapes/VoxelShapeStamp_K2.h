/*
 * Static Blueprint nodes build, take apart and edit shape stamps, with one library per shape kind
 * and one for what the kinds share. A reference comes from a Make node or CastToShapeStamp, then
 * moves from setter to setter: each takes it as Stamp and hands it on as OutStamp.
 * FVoxelShapeStampRef does not name the shape kind, so whether a library fits a stamp is decided
 * at run time.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelShapeStamp_K2.generated.h"

// Blueprint access to shape stamps: their surface type, and per shape kind Make, Break and the
// shape's own properties. A shape getter or setter on a stamp without a shape of the library's
// kind reports "Stamp is invalid", returns the default and changes nothing.
//
//     FVoxelShapeStampRef Sphere;
//     UVoxelSphereShape_K2::Make(Sphere, 50, ...);
//     double Radius;
//     UVoxelSphereShape_K2::GetRadius(Sphere, Radius);   // 50
UCLASS()
class UVoxelShapeStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// A reference sharing Stamp's holder when it holds a shape stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static FVoxelShapeStampRef CastToShapeStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// The surface type belongs to the stamp, not to its shape, so this serves sphere, cube and
	// plane stamps alike. Null is a normal result, since SetSurfaceType accepts it.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void GetSurfaceType(const FVoxelShapeStampRef& Stamp, UVoxelSurfaceTypeInterface*& SurfaceType);

	// The copy owns a shape of its own.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void MakeCopy(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& Copy);

	// A null surface type is accepted.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void SetSurfaceType(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, UVoxelSurfaceTypeInterface* SurfaceType);
};

// Nodes for stamps whose shape is an FVoxelCubeShape. The class does not derive from
// UVoxelShapeStamp_K2, so surface type edits after Make go through that library. A successful
// CastToShapeStamp does not prove the stamp is a cube: a plane stamp passes the cast, yet GetSize
// here rejects it.
UCLASS()
class UVoxelCubeShape_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// A shape stamp with the volume-stamp defaults, these values and a new FVoxelCubeShape.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void Make(FVoxelShapeStampRef& Stamp, const FVector& Size, float Roundness, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid);

	// The outputs follow Make's parameters in the same order; a property added to one needs a pin
	// in the other for a Break and Make round trip to keep it. Saved Blueprint nodes match pins by
	// parameter name, so renaming a parameter can break existing connections.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void Break(const FVoxelShapeStampRef& Stamp, FVector& Size, float& Roundness, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void GetSize(const FVoxelShapeStampRef& Stamp, FVector& Size);

	// Callable rather than pure because it edits: the execution pin fixes when the change happens
	// relative to other nodes.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void SetSize(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const FVector& Size);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void GetRoundness(const FVoxelShapeStampRef& Stamp, float& Roundness);

	// Roundness is single precision in this library's signatures, while the plane's Height and the
	// sphere's Radius are doubles.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void SetRoundness(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, float Roundness);
};

// Nodes for stamps whose shape is an FVoxelPlaneShape, with a two-axis Size and a separate Height.
// On a stamp from the cube library's Make, GetSize here reports an invalid stamp although a cube
// has a Size too: the kind of shape decides, not the property name.
UCLASS()
class UVoxelPlaneShape_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// A shape stamp with the volume-stamp defaults, these values and a new FVoxelPlaneShape.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void Make(FVoxelShapeStampRef& Stamp, const FVector2D& Size, double Height, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void Break(const FVoxelShapeStampRef& Stamp, FVector2D& Size, double& Height, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void GetSize(const FVoxelShapeStampRef& Stamp, FVector2D& Size);

	// Covers two axes only; changing the full extent also takes SetHeight, chained through
	// OutStamp.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void SetSize(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const FVector2D& Size);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void GetHeight(const FVoxelShapeStampRef& Stamp, double& Height);

	// Height stays a double from Make to Break; a float parameter here would turn 16777217 into
	// 16777216.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void SetHeight(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, double Height);
};

// Nodes for stamps whose shape is an FVoxelSphereShape, which has Radius as its one shape-specific
// value here.
UCLASS()
class UVoxelSphereShape_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// A shape stamp with the volume-stamp defaults, these values and a new FVoxelSphereShape.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void Make(FVoxelShapeStampRef& Stamp, double Radius, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid);

	// From SurfaceType on, the outputs are the same in the Break of all three shape libraries, so
	// a change to a shared stamp property has to be repeated in each Break and each Make.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void Break(const FVoxelShapeStampRef& Stamp, double& Radius, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid);

	// On a cube stamp Radius receives the default, so the number alone does not tell a caller that
	// the read failed.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Shape")
	static void GetRadius(const FVoxelShapeStampRef& Stamp, double& Radius);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Shape")
	static void SetRadius(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, double Radius);
};
