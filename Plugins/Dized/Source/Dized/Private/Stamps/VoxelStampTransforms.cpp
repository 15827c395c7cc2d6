#include "Stamps/VoxelStampTransforms.h"
#include "Math/VoxelFloatBox.h"

FVoxelHeightTransform FVoxelHeightTransform::Make(const FTransform& StampToWorld, const FTransform& WorldToLocal, const FVoxelBox& LocalBounds, const float HeightPaddingMultiplier)
{
	FVoxelHeightTransform Result;
	Result.StampToLayers = StampToWorld * WorldToLocal;
	Result.OffsetZ = Result.StampToLayers.GetTranslation().Z;
	Result.ScaleZ = Result.StampToLayers.GetScale3D().Z;
	const FVector Scale = Result.StampToLayers.GetScale3D().GetAbs();
	Result.HeightPadding = float(HeightPaddingMultiplier * FMath::Max(Scale.X, Scale.Y));

	const FVoxelBox Bounds = Result.TransformBounds(LocalBounds);
	Result.SetHeightRange(Bounds.Min.Z, Bounds.Max.Z);
	return Result;
}

FVoxelBox FVoxelHeightTransform::TransformBounds(const FVoxelBox& LocalBounds) const
{
	if (LocalBounds.IsInfinite())
	{
		return FVoxelBox::Infinite;
	}
	FVoxelBox Result = LocalBounds.TransformBy(StampToLayers);
	const double A = LocalBounds.Min.Z * ScaleZ + OffsetZ;
	const double B = LocalBounds.Max.Z * ScaleZ + OffsetZ;
	Result.Min.Z = FMath::Min(A, B);
	Result.Max.Z = FMath::Max(A, B);
	return Result;
}

void FVoxelHeightTransform::SetHeightRange(const double Min, const double Max)
{
	PaddedHeightMin = FVoxelUtilities::DoubleToFloat_Lower(Min - HeightPadding);
	PaddedHeightMax = FVoxelUtilities::DoubleToFloat_Higher(Max + HeightPadding);
}

FVoxelVolumeTransform FVoxelVolumeTransform::Make(const FTransform& StampToWorld, const FTransform& WorldToLocal, const FVoxelBox& LocalBounds, const float BoundsExtensionMultiplier, const float MaximumBoundsExtension)
{
	FVoxelVolumeTransform Result;
	Result.StampToLayers = StampToWorld * WorldToLocal;
	if (!LocalBounds.IsInfinite())
	{
		const double HalfExtent = LocalBounds.TransformBy(Result.StampToLayers).Size().GetMax() / 2;
		Result.BoundsExtension = float(FMath::Min<double>(BoundsExtensionMultiplier * HalfExtent, MaximumBoundsExtension));
	}
	return Result;
}

FVoxelBox FVoxelVolumeTransform::TransformBounds(const FVoxelBox& LocalBounds) const
{
	const FVoxelBox Bounds = LocalBounds.TransformBy(StampToLayers);
	if (Bounds.IsInfinite() || !FMath::IsFinite(BoundsExtension))
	{
		return Bounds;
	}
	return Bounds.Extend(BoundsExtension);
}
