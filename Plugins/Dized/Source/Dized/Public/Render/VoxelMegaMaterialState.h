/*
 * Plain reflected value structs that nest from the bottom up. The leaves pair an object pointer
 * with a state id or with copied settings, and larger states embed them by value. Two states sit
 * at the top: one covers a render target and holds a map of surface types, the other covers a
 * single surface type. Both embed the same mega-material settings.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "Materials/DisplacementScaling.h"
#include "Materials/MaterialInstanceBasePropertyOverrides.h"
#include "PinTypes/VoxelSeed.h"
#include "Render/VoxelMaterialRenderIndex.h"
#include "Render/VoxelMegaMaterialTarget.h"
#include "VoxelMegaMaterialState.generated.h"

class UMaterial;
class UMaterialFunctionInterface;
class UMaterialInstance;
class UMaterialInterface;
class UTexture2D;
class UVoxelMetadata;
class UVoxelSurfaceTypeAsset;

// Fingerprints of what a generated material was made from. The authoring step compares them with
// the current inputs to tell whether its materials are current; the runtime neither reads nor
// writes them.

USTRUCT()
struct FVoxelMaterialFunctionBaseState
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterialFunctionInterface> Object;

	// The pointer stays equal when the function is edited in place, so only the id can show such
	// an edit.
	UPROPERTY()
	FGuid StateId;
};

// The list holds base states, so it is one level deep: an entry cannot carry functions of its own.
USTRUCT()
struct FVoxelMaterialFunctionState : public FVoxelMaterialFunctionBaseState
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FVoxelMaterialFunctionBaseState> UsedFunctions;
};

USTRUCT()
struct FVoxelMaterialState
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterial> Object;

	UPROPERTY()
	FGuid StateId;

	UPROPERTY()
	bool bTangentSpaceNormal = false;

	UPROPERTY()
	uint8 ShadingModel = 0;

	UPROPERTY()
	uint8 RefractionMethod = 0;

	UPROPERTY()
	TArray<FVoxelMaterialFunctionBaseState> UsedFunctions;
};

USTRUCT()
struct FVoxelMaterialInstanceBaseState
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterialInstance> Object;

	UPROPERTY()
	FMaterialInstanceBasePropertyOverrides BasePropertyOverrides;
};

USTRUCT()
struct FVoxelMaterialInterfaceState
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UMaterialInterface> Object;

	UPROPERTY()
	FDisplacementScaling DisplacementScaling;

	// Instances can be parented to instances, and each entry holds only one instance's overrides.
	UPROPERTY()
	TArray<FVoxelMaterialInstanceBaseState> MaterialInstanceHierarchy;

	UPROPERTY()
	FVoxelMaterialState Material;
};

USTRUCT()
struct FVoxelMegaMaterialState
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelMaterialFunctionState AttributePostProcess;

	// False here but true by default on the asset, so a default-constructed state does not match
	// an untouched mega-material.
	UPROPERTY()
	bool bEnableSmoothBlends = false;

	UPROPERTY()
	bool bEnableDitherNoiseTexture = false;

	UPROPERTY()
	TSoftObjectPtr<UTexture2D> DitherNoiseTexture;

	UPROPERTY()
	bool bGenerateMaskedMaterial = false;

	UPROPERTY()
	bool bGenerateTwoSidedMaterial = false;

	UPROPERTY()
	bool bSetHasPixelAnimation = false;

	UPROPERTY()
	bool bEnablePixelDepthOffset = false;

	UPROPERTY()
	FVoxelMaterialInterfaceState CustomOutputsMaterial;
};

USTRUCT()
struct FVoxelSurfaceTypeState
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UVoxelSurfaceTypeAsset> Object;

	UPROPERTY()
	float BlendSmoothness = 0.f;

	UPROPERTY()
	FVoxelExposedSeed Seed;

	UPROPERTY()
	FVoxelMaterialInterfaceState MaterialInterface;
};

USTRUCT()
struct FVoxelMegaMaterialTargetBaseState
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelMegaMaterialState MegaMaterial;

	// Keyed by index: swapping the surface types of indices 1 and 2 gives a different state.
	UPROPERTY()
	TMap<FVoxelMaterialRenderIndex, FVoxelSurfaceTypeState> IndexToSurfaceType;

	UPROPERTY()
	TArray<TObjectPtr<UVoxelMetadata>> MetadataIndexToMetadata;
};

USTRUCT()
struct FVoxelMegaMaterialTargetState : public FVoxelMegaMaterialTargetBaseState
{
	GENERATED_BODY()

	UPROPERTY()
	EVoxelMegaMaterialTarget Target = EVoxelMegaMaterialTarget::NonNanite;
};

// Holds one surface type, so a change to another leaves this state equal unless the shared
// settings or metadata slots change too.
USTRUCT()
struct FVoxelMegaMaterialMaterialState
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelMegaMaterialState MegaMaterial;

	UPROPERTY()
	FVoxelSurfaceTypeState SurfaceType;

	UPROPERTY()
	TArray<TObjectPtr<UVoxelMetadata>> MetadataIndexToMetadata;
};
