#include "Stamps/VoxelStampTransforms.h"
#include "Math/VoxelFloatBox.h"
#include "Startup/DizedDiagnostics.h"

namespace
{
	// The box around the eight transformed corners, bit for bit FVoxelBox::TransformBy (each
	// corner rotated by q (v + w t + q x t, t = 2 q x v), scaled first, translated last, then the
	// corners' minimum and maximum in corner order). A coordinate term that depends on only one or
	// two of a corner's coordinates is computed once for the corners sharing them: the same
	// operations in the same order, about half of them. Every stamp placement goes through here
	// twice per layer it is filed in.
	FVoxelBox TransformCorners(const FVoxelBox& Box, const FTransform& Transform)
	{
		if (Box.IsInfinite())
		{
			return FVoxelBox::Infinite;
		}
		const FQuat Quat = Transform.GetRotation();
		const FVector Scale = Transform.GetScale3D();
		const FVector Translation = Transform.GetTranslation();
		const double QX = Quat.X;
		const double QY = Quat.Y;
		const double QZ = Quat.Z;
		const double QW = Quat.W;

		// Index 0 the minimum, 1 the maximum of each local axis, scaled.
		const double VX[2] = {Scale.X * Box.Min.X, Scale.X * Box.Max.X};
		const double VY[2] = {Scale.Y * Box.Min.Y, Scale.Y * Box.Max.Y};
		const double VZ[2] = {Scale.Z * Box.Min.Z, Scale.Z * Box.Max.Z};

		// t = 2 (q x v): t.x of (y, z), t.y of (x, z), t.z of (x, y).
		double TX[2][2];
		double TY[2][2];
		double TZ[2][2];
		for (int32 A = 0; A < 2; A++)
		{
			for (int32 B = 0; B < 2; B++)
			{
				TX[A][B] = 2. * (QY * VZ[B] - QZ * VY[A]);
				TY[A][B] = 2. * (QZ * VX[A] - QX * VZ[B]);
				TZ[A][B] = 2. * (QX * VY[B] - QY * VX[A]);
			}
		}

		FVector Min(MAX_dbl);
		FVector Max(-MAX_dbl);
		// Called with constants, so that the indexing folds away.
		const auto AddCorner = [&](const int32 X, const int32 Y, const int32 Z)
		{
			const double TXc = TX[Y][Z];
			const double TYc = TY[X][Z];
			const double TZc = TZ[X][Y];
			const FVector Point(
				VX[X] + QW * TXc + (QY * TZc - QZ * TYc) + Translation.X,
				VY[Y] + QW * TYc + (QZ * TXc - QX * TZc) + Translation.Y,
				VZ[Z] + QW * TZc + (QX * TYc - QY * TXc) + Translation.Z);
			Min = Min.ComponentMin(Point);
			Max = Max.ComponentMax(Point);
		};
		// Corner order: bit 0 X, bit 1 Y, bit 2 Z.
		AddCorner(0, 0, 0);
		AddCorner(1, 0, 0);
		AddCorner(0, 1, 0);
		AddCorner(1, 1, 0);
		AddCorner(0, 0, 1);
		AddCorner(1, 0, 1);
		AddCorner(0, 1, 1);
		AddCorner(1, 1, 1);
		return FVoxelBox(Min, Max);
	}

	// The last box FVoxelVolumeTransform::Make transformed on this thread. Its callers transform
	// the same box right after, through the record (TransformBounds): under an identity world
	// transform, with a rotation and scale exact in float, the record's transform is the stamp's
	// own bit for bit, and so is the box.
	struct FLastStampBounds
	{
		FVoxelBox LocalBounds;
		FTransform Transform;
		FVoxelBox Bounds;
		bool bValid = false;
	};
	thread_local FLastStampBounds GLastStampBounds;

	bool SameBits(const FVoxelBox& A, const FVoxelBox& B)
	{
		return FMemory::Memcmp(&A, &B, sizeof(FVoxelBox)) == 0;
	}
	bool SameBits(const FTransform& A, const FTransform& B)
	{
		return FMemory::Memcmp(&A, &B, sizeof(FTransform)) == 0;
	}
}

FVoxelHeightTransform FVoxelHeightTransform::Make(const FTransform& StampTransform, const FTransform& WorldTransform, const FVoxelBox& LocalBounds, const float HeightPaddingMultiplier)
{
	const FTransform Combined = StampTransform * WorldTransform;
	const FQuat Quat = Combined.GetRotation();

	FVoxelHeightTransform Result;
	Result.Scale = FVector2f(float(Combined.GetScale3D().X), float(Combined.GetScale3D().Y));

	// The yaw alone; a stamp turned upside down about a horizontal axis has no yaw component
	// (qz = qw = 0) and keeps the unrotated XY.
	const double D = Quat.Z * Quat.Z + Quat.W * Quat.W;
	if (D > 0)
	{
		Result.Rotation = FVector2f(float((Quat.W * Quat.W - Quat.Z * Quat.Z) / D), float(2 * Quat.Z * Quat.W / D));
	}
	Result.Translation = FVector2d(Combined.GetTranslation().X, Combined.GetTranslation().Y);

	// The tilt: the swing left once the twist about Z is taken out.
	FQuat Swing;
	FQuat Twist;
	Quat.ToSwingTwist(FVector(0, 0, 1), Swing, Twist);
	const FQuat S = Twist.Inverse() * Quat;
	const double N = S.Z * S.Z + S.W * S.W;
	const double XTerm = S.X * S.Z + S.Y * S.W;
	const double YTerm = S.X * S.W - S.Y * S.Z;
	Result.Slope.X = float(2 * N) * float(-XTerm / (N * N - XTerm * XTerm));
	Result.Slope.Y = float(2 * N) * float(YTerm / (N * N - YTerm * YTerm));

	Result.ScaleZ = float(Combined.GetScale3D().Z);
	Result.OffsetZ = float(Combined.GetTranslation().Z);

	const FVoxelBox World = Result.TransformBounds(LocalBounds);
	Result.HeightPadding = float(HeightPaddingMultiplier * (World.Max.Z - World.Min.Z));
	Result.SetHeightRange(World.Min.Z - Result.HeightPadding, World.Max.Z + Result.HeightPadding);
	return Result;
}

void FVoxelHeightTransform::SetHeightRange(const double Min, const double Max)
{
	// Inward, so that a clamped height never leaves the double range.
	MinHeight = FVoxelUtilities::DoubleToFloat_Higher(Min);
	MaxHeight = FVoxelUtilities::DoubleToFloat_Lower(Max);
}

FVoxelBox FVoxelHeightTransform::TransformBounds(const FVoxelBox& LocalBounds) const
{
	if (LocalBounds.IsInfinite())
	{
		return FVoxelBox::Infinite;
	}
	const double Cos = Rotation.X;
	const double Sin = Rotation.Y;
	FVoxelBox Result = FVoxelBox::InvertedInfinite;
	for (int32 Corner = 0; Corner < 4; Corner++)
	{
		const double X = Corner & 1 ? LocalBounds.Max.X : LocalBounds.Min.X;
		const double Y = Corner & 2 ? LocalBounds.Max.Y : LocalBounds.Min.Y;
		const double SX = X * Scale.X;
		const double SY = Y * Scale.Y;
		const double WX = SX * Cos - SY * Sin + Translation.X;
		const double WY = SX * Sin + SY * Cos + Translation.Y;
		Result.Min.X = FMath::Min(Result.Min.X, WX);
		Result.Min.Y = FMath::Min(Result.Min.Y, WY);
		Result.Max.X = FMath::Max(Result.Max.X, WX);
		Result.Max.Y = FMath::Max(Result.Max.Y, WY);
		for (const double Z : {LocalBounds.Min.Z, LocalBounds.Max.Z})
		{
			const double WZ = (X * Slope.X + Y * Slope.Y + Z) * ScaleZ + OffsetZ;
			Result.Min.Z = FMath::Min(Result.Min.Z, WZ);
			Result.Max.Z = FMath::Max(Result.Max.Z, WZ);
		}
	}
	Result.Min.Z -= HeightPadding;
	Result.Max.Z += HeightPadding;
	return Result;
}

FVoxelBox2D FVoxelHeightTransform::InverseTransformBounds(const FVoxelBox2D& WorldBounds) const
{
	const double Cos = Rotation.X;
	const double Sin = Rotation.Y;
	FVector2D Min(MAX_dbl, MAX_dbl);
	FVector2D Max(-MAX_dbl, -MAX_dbl);
	for (int32 Corner = 0; Corner < 4; Corner++)
	{
		const double DX = (Corner & 1 ? WorldBounds.Max.X : WorldBounds.Min.X) - Translation.X;
		const double DY = (Corner & 2 ? WorldBounds.Max.Y : WorldBounds.Min.Y) - Translation.Y;
		const FVector2D Local((DX * Cos + DY * Sin) / Scale.X, (DY * Cos - DX * Sin) / Scale.Y);
		Min = FVector2D(FMath::Min(Min.X, Local.X), FMath::Min(Min.Y, Local.Y));
		Max = FVector2D(FMath::Max(Max.X, Local.X), FMath::Max(Max.Y, Local.Y));
	}
	return FVoxelBox2D(Min, Max);
}

FVoxelVolumeTransform FVoxelVolumeTransform::Make(const FTransform& StampTransform, const FTransform& WorldTransform, const FVoxelBox& LocalBounds, const float BoundsExtensionMultiplier, const float MaximumBoundsExtension)
{
	const FTransform Combined = StampTransform * WorldTransform;
	const FVector CombinedScale = Combined.GetScale3D();
	const FQuat Quat = Combined.GetRotation();

	FVoxelVolumeTransform Result;
	Result.Scale = FVector3f(float(CombinedScale.X), float(CombinedScale.Y), float(CombinedScale.Z));
	Result.Rotation = FQuat4f(float(Quat.X), float(Quat.Y), float(Quat.Z), float(Quat.W));
	Result.Translation = Combined.GetTranslation();
	Result.MaxScale = float(CombinedScale.GetAbs().GetMax());

	const FVoxelBox StampBounds = TransformCorners(LocalBounds, StampTransform);
	FLastStampBounds& Last = GLastStampBounds;
	Last.LocalBounds = LocalBounds;
	Last.Transform = StampTransform;
	Last.Bounds = StampBounds;
	Last.bValid = true;
	const FVector Size = (StampBounds.Max - StampBounds.Min).GetAbs();
	const double Extension = BoundsExtensionMultiplier * Size.GetMin();
	// A NaN extension takes the maximum.
	Result.MaxDistance = MaximumBoundsExtension > Extension ? float(Extension) : MaximumBoundsExtension;

	if (GVoxelDisableMaxDistance.load(std::memory_order_relaxed))
	{
		Result.MaxDistance = std::numeric_limits<float>::infinity();
	}
	return Result;
}

FTransform FVoxelVolumeTransform::ToTransform() const
{
	return FTransform(
		FQuat(double(Rotation.X), double(Rotation.Y), double(Rotation.Z), double(Rotation.W)),
		Translation,
		FVector(double(Scale.X), double(Scale.Y), double(Scale.Z)));
}

FVoxelBox FVoxelVolumeTransform::TransformBounds(const FVoxelBox& LocalBounds) const
{
	const FTransform Transform = ToTransform();
	const FLastStampBounds& Last = GLastStampBounds;
	FVoxelBox Result = Last.bValid && SameBits(Last.LocalBounds, LocalBounds) && SameBits(Last.Transform, Transform)
		? Last.Bounds
		: TransformCorners(LocalBounds, Transform);
	if (Result.IsInfinite() || FMath::Abs(MaxDistance) > 3.4028235e38f || FMath::IsNaN(MaxDistance))
	{
		return Result;
	}
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		Result.Min[Axis] -= MaxDistance;
		Result.Max[Axis] += MaxDistance;
		if (Result.Min[Axis] > Result.Max[Axis])
		{
			Result.Min[Axis] = Result.Max[Axis] = (Result.Min[Axis] + Result.Max[Axis]) / 2;
		}
	}
	return Result;
}

FVoxelBox FVoxelVolumeTransform::InverseTransformBounds(const FVoxelBox& WorldBounds) const
{
	return WorldBounds.InverseTransformBy(ToTransform());
}
