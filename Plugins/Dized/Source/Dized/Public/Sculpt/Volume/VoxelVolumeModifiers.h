#pragma once

// The volume modifiers beside the sphere: a rounded box, a merge against a plane, a flattening
// cylinder, a surface move, a smoothing pass and painting, each with its runtime.
//
//     const TSharedRef<FVoxelCubeVolumeModifier> Cube = MakeShared<FVoxelCubeVolumeModifier>();
//     Cube->Center = Hit;
//     Cube->Size = FVector(400);
//     Cube->Rotation = FRotator(0, 45, 0);
//     const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Cube->MakeRuntime();   // null for non-finite values
//
// Modifiers also arrive from peers, so MakeRuntime refuses any non-finite centre, size, radius,
// strength, plane, rotation or brush value (and a pattern brush's RepeatSize of 0 or less)
// with a null runtime: the owner then applies nothing. Bounds enclose the whole shape with its
// smoothing margin, the same on every peer.

#include "CoreMinimal.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Sculpt/VoxelToolBrush.h"
#include "Surface/VoxelSurfaceType.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "VoxelVolumeModifiers.generated.h"

USTRUCT()
struct FVoxelCubeVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	// Full extent along each local axis.
	UPROPERTY()
	FVector Size = FVector::ZeroVector;

	UPROPERTY()
	FRotator Rotation = FRotator::ZeroRotator;

	// Edge radius relative to the smallest half side: 1 with equal sides is a sphere.
	UPROPERTY()
	float Roundness = 0.f;

	// Relative to the half diagonal.
	UPROPERTY()
	float Smoothness = 0.f;

	UPROPERTY()
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelCubeVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	FVector Size = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float Roundness = 0.f;
	float Smoothness = 0.f;
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};

// Pulls distances within Radius toward a plane's, weighted by the brush and Strength.
USTRUCT()
struct FVoxelAngleVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	UPROPERTY()
	float Radius = 0.f;

	UPROPERTY()
	float Strength = 0.f;

	// Used as given: a normal that is not unit scales the plane's distance.
	UPROPERTY()
	FPlane Plane = FPlane(0, 0, 0, 0);

	UPROPERTY()
	EVoxelSDFMergeMode MergeMode = EVoxelSDFMergeMode::Union;

	UPROPERTY()
	FVoxelToolBrush Brush;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelAngleVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	float Radius = 0.f;
	float Strength = 0.f;
	FPlane Plane = FPlane(0, 0, 0, 0);
	EVoxelSDFMergeMode MergeMode = EVoxelSDFMergeMode::Union;
	TSharedPtr<const FVoxelToolBrushRuntime> Brush;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};

// A cylinder of Radius along Normal: Additive fills the Height below Center, Subtractive carves
// the Height above it, Both does the two.
USTRUCT()
struct FVoxelFlattenVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	UPROPERTY()
	FVector Normal = FVector::ZeroVector;

	UPROPERTY()
	float Radius = 0.f;

	UPROPERTY()
	float Height = 0.f;

	// Rim radius relative to Radius.
	UPROPERTY()
	float Falloff = 0.f;

	UPROPERTY()
	EVoxelLevelToolType Type = EVoxelLevelToolType::Additive;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelFlattenVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	FVector Normal = FVector::ZeroVector;
	float Radius = 0.f;
	float Height = 0.f;
	float Falloff = 0.f;
	EVoxelLevelToolType Type = EVoxelLevelToolType::Additive;

	// The cylinder's frame: local Z along the unit normal (+Z for a zero normal).
	FQuat GetRotation() const;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};

// Moves the surface along its distance field by up to Radius / 10 times Strength per application.
USTRUCT()
struct FVoxelSurfaceVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	UPROPERTY()
	float Radius = 0.f;

	UPROPERTY()
	float Strength = 0.f;

	UPROPERTY()
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	UPROPERTY()
	FVoxelToolBrush Brush;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelSurfaceVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	float Radius = 0.f;
	float Strength = 0.f;
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;
	TSharedPtr<const FVoxelToolBrushRuntime> Brush;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};

// A 3x3x3 weighted average of the stored distances; Strength 0 changes nothing.
USTRUCT()
struct FVoxelSmoothVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	UPROPERTY()
	float Radius = 0.f;

	UPROPERTY()
	float Strength = 0.f;

	UPROPERTY()
	FVoxelToolBrush Brush;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelSmoothVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	float Radius = 0.f;
	float Strength = 0.f;
	TSharedPtr<const FVoxelToolBrushRuntime> Brush;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};

class UVoxelSurfaceTypeInterface;
class FVoxelRuntimeMetadataOverrides;

// Paints a surface type and metadata values within Radius, weighted by the brush and Strength;
// distances are neither read nor changed, and void voxels are painted too. Remove fades the
// alphas only.
USTRUCT()
struct FVoxelPaintVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY()
	FVector Center = FVector::ZeroVector;

	UPROPERTY()
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceTypeToPaint;

	UPROPERTY()
	FVoxelMetadataOverrides MetadatasToPaint;

	UPROPERTY()
	float Radius = 0.f;

	UPROPERTY()
	float Strength = 0.f;

	UPROPERTY()
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	UPROPERTY()
	FVoxelToolBrush Brush;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelPaintVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	float Radius = 0.f;
	float Strength = 0.f;
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;
	FVoxelSurfaceType SurfaceType;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;
	TSharedPtr<const FVoxelToolBrushRuntime> Brush;

	FVoxelBox GetBounds() const override;
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};
