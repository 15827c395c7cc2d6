#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"

// Where a stamp lies relative to the layers: its world transform followed by the layers'
// world-to-local transform. Stamp trees keep one of these per entry and hand it unchanged to the
// stamp's apply operations; TransformBounds gives an entry's bounds in the layers' space.
//
//     const FVoxelHeightTransform Payload = FVoxelHeightTransform::Make(StampToWorld, WorldToLocal, LocalBox, 1.f);
//     const FVoxelBox Bounds = Payload.TransformBounds(LocalBox);
struct FVoxelHeightTransform
{
	FTransform StampToLayers = FTransform::Identity;
	// Layer Z = local Z * ScaleZ + OffsetZ.
	double OffsetZ = 0;
	double ScaleZ = 1;
	// HeightPaddingMultiplier times the stamp's largest horizontal scale: how far a height may
	// stray above or below the stamp's bounds through blending.
	float HeightPadding = 0;
	// The layer-space height range the stamp may write, padded; minimum rounded down, maximum up.
	float PaddedHeightMin = 0;
	float PaddedHeightMax = 0;

	// OutBounds, when set, receives TransformBounds(LocalBounds).
	static FVoxelHeightTransform Make(const FTransform& StampToWorld, const FTransform& WorldToLocal, const FVoxelBox& LocalBounds, float HeightPaddingMultiplier, FVoxelBox* OutBounds = nullptr);

	// XY through the whole transform, Z through ScaleZ and OffsetZ; an infinite box stays infinite.
	FVoxelBox TransformBounds(const FVoxelBox& LocalBounds) const;
	// PaddedHeightMin/Max from a layer-space range, padded by HeightPadding.
	void SetHeightRange(double Min, double Max);
};

struct FVoxelVolumeTransform
{
	FTransform StampToLayers = FTransform::Identity;
	// Added to every side of the transformed bounds when finite; positive infinity for Intersect
	// stamps, which act everywhere outside their bounds too.
	float BoundsExtension = 0;

	// BoundsExtension = min(Multiplier times the largest half-extent of the transformed box, Maximum).
	// OutBounds, when set, receives TransformBounds(LocalBounds).
	static FVoxelVolumeTransform Make(const FTransform& StampToWorld, const FTransform& WorldToLocal, const FVoxelBox& LocalBounds, float BoundsExtensionMultiplier, float MaximumBoundsExtension, FVoxelBox* OutBounds = nullptr);

	FVoxelBox TransformBounds(const FVoxelBox& LocalBounds) const;

private:
	FVoxelBox Extend(const FVoxelBox& Bounds) const;
};
