#include "Stamps/VoxelStampTransforms.h"
#include "Math/VoxelFloatBox.h"

FVoxelHeightTransform FVoxelHeightTransform::Make(const FTransform& StampToWorld, const FTransform& WorldToLocal, const FVoxelBox& LocalBounds, const float HeightPaddingMultiplier, FVoxelBox* OutBounds)
{
	FVoxelHeightTransform Result;
	Result.StampToLayers = StampToWorld * WorldToLocal;
	Result.OffsetZ = Result.StampToLayers.GetTranslation().Z;
	Result.ScaleZ = Result.StampToLayers.GetScale3D().Z;
	const FVector Scale = Result.StampToLayers.GetScale3D().GetAbs();
	Result.HeightPadding = float(HeightPaddingMultiplier * FMath::Max(Scale.X, Scale.Y));

	const FVoxelBox Bounds = Result.TransformBounds(LocalBounds);
	Result.SetHeightRange(Bounds.Min.Z, Bounds.Max.Z);
	if (OutBounds)
	{
		*OutBounds = Bounds;
	}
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

FVoxelVolumeTransform FVoxelVolumeTransform::Make(const FTransform& StampToWorld, const FTransform& WorldToLocal, const FVoxelBox& LocalBounds, const float BoundsExtensionMultiplier, const float MaximumBoundsExtension, FVoxelBox* OutBounds)
{
	FVoxelVolumeTransform Result;
	Result.StampToLayers = StampToWorld * WorldToLocal;
	const FVoxelBox Transformed = LocalBounds.TransformBy(Result.StampToLayers);
	if (!Transformed.IsInfinite())
	{
		const double HalfExtent = Transformed.Size().GetMax() / 2;
		Result.BoundsExtension = float(FMath::Min<double>(BoundsExtensionMultiplier * HalfExtent, MaximumBoundsExtension));
	}
	if (OutBounds)
	{
		*OutBounds = Result.Extend(Transformed);
	}
	return Result;
}

FVoxelBox FVoxelVolumeTransform::Extend(const FVoxelBox& Bounds) const
{
	if (Bounds.IsInfinite() || !FMath::IsFinite(BoundsExtension))
	{
		return Bounds;
	}
	return Bounds.Extend(BoundsExtension);
}

FVoxelBox FVoxelVolumeTransform::TransformBounds(const FVoxelBox& LocalBounds) const
{
	return Extend(LocalBounds.TransformBy(StampToLayers));
}
