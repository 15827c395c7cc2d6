#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"

// A stamp's placement condensed for the kernels and the blending code, which read it for every
// sample: positions stay double (Translation), per-sample factors are float. Made from the stamp's
// transform followed by the transform of the voxel world it is evaluated in; immutable once made
// and shared by any number of tasks.
//
//     const FVoxelHeightTransform Transform = FVoxelHeightTransform::Make(StampToWorld, WorldToLayers, LocalBox, 1.f);
//     const FVoxelBox Bounds = Transform.TransformBounds(LocalBox);   // padded on Z by HeightPadding
//
// A height stamp's local (x, y) with local height h lies at Translation + Rotate(Scale * (x, y)),
// height (x * Slope.X + y * Slope.Y + h) * ScaleZ + OffsetZ, Rotation holding (cos, sin) of the yaw.
struct FVoxelHeightTransform
{
	FVector2f Scale = FVector2f(1.f, 1.f);
	FVector2f Rotation = FVector2f(1.f, 0.f);
	FVector2d Translation = FVector2d(0, 0);
	// Height gained per local unit along local X and Y when the stamp is tilted.
	FVector2f Slope = FVector2f(0.f, 0.f);
	float ScaleZ = 1.f;
	float OffsetZ = 0.f;
	// Margin below and above the stamp's Z range.
	float HeightPadding = 0.f;
	// The clamp range of the heights the stamp writes, rounded inward to float.
	float MinHeight = -3.4028235e38f;
	float MaxHeight = 3.4028235e38f;

	static FVoxelHeightTransform Make(const FTransform& StampTransform, const FTransform& WorldTransform, const FVoxelBox& LocalBounds, float HeightPaddingMultiplier);

	// An infinite box stays infinite.
	FVoxelBox TransformBounds(const FVoxelBox& LocalBounds) const;
	// The local XY bounds of a world XY box.
	FVoxelBox2D InverseTransformBounds(const FVoxelBox2D& WorldBounds) const;
	// The clamp range from a padded world Z range (the Z of TransformBounds).
	void SetHeightRange(double Min, double Max);
};

// A volume stamp's world position of local p is Rotation * (Scale * p) + Translation; local
// distances times MaxScale are world distances.
struct FVoxelVolumeTransform
{
	FVector3f Scale = FVector3f(1.f, 1.f, 1.f);
	FQuat4f Rotation = FQuat4f::Identity;
	FVector3d Translation = FVector3d(0, 0, 0);
	// How far outside its shape the stamp still writes distances; +infinity is unlimited.
	float MaxDistance = 0.f;
	float MaxScale = 1.f;

	// MaxDistance = min(BoundsExtensionMultiplier times the smallest side of the stamp-transformed
	// local bounds, MaximumBoundsExtension); +infinity with "voxel.DisableMaxDistance".
	static FVoxelVolumeTransform Make(const FTransform& StampTransform, const FTransform& WorldTransform, const FVoxelBox& LocalBounds, float BoundsExtensionMultiplier, float MaximumBoundsExtension);

	FTransform ToTransform() const;
	// Extended by a finite MaxDistance; an axis a negative one inverts collapses to its midpoint.
	FVoxelBox TransformBounds(const FVoxelBox& LocalBounds) const;
	FVoxelBox InverseTransformBounds(const FVoxelBox& WorldBounds) const;
};
