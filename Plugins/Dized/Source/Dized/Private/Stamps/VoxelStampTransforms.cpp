/*
 * Turns a stamp transform and a world transform into compact records, one for heights and one for
 * volumes, and carries boxes between local and world space through them. Both Make functions
 * compose the two transforms first, then derive a padding or a distance from a transformed box.
 * The height record splits the rotation into a yaw and two slopes, while the volume record keeps
 * the whole quaternion. The volume Make also leaves its box in a per-thread slot, which
 * TransformBounds reuses when its input matches.
 */
#include "Stamps/VoxelStampTransforms.h"
#include "Math/VoxelFloatBox.h"
#include "Startup/DizedDiagnostics.h"

namespace
{
	// The last box FVoxelVolumeTransform::Make transformed on this thread. Its callers transform
	// the same box right after, through the record (TransformBounds): under an identity world
	// transform, with a rotation and scale exact in float, the record's transform is the stamp's
	// own bit for bit, and so is the box.
	struct FLastStampBounds
	{
		FVoxelBox LocalBounds;
		FTransform Transform;
		// Held before any MaxDistance is added, so TransformBounds still has to widen it.
		FVoxelBox Bounds;
		bool bValid = false;
	};
	thread_local FLastStampBounds GLastStampBounds;

	// Stricter than a numeric compare: 0.0 and -0.0 differ here. A mismatch only costs a fresh
	// transform, never a wrong box.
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
		// Cosine and sine of the yaw by the double-angle formulas; dividing by D removes the
		// tilt's share. With qz = qw = 0.7071, D is 1 and the result is (0, 1), a quarter turn.
		Result.Rotation = FVector2f(float((Quat.W * Quat.W - Quat.Z * Quat.Z) / D), float(2 * Quat.Z * Quat.W / D));
	}
	Result.Translation = FVector2d(Combined.GetTranslation().X, Combined.GetTranslation().Y);

	// The tilt: the swing left once the twist about Z is taken out.
	FQuat Swing;
	FQuat Twist;
	Quat.ToSwingTwist(FVector(0, 0, 1), Swing, Twist);
	// Twist is undone on the left, which leaves the tilt in the stamp's own axes, before the yaw.
	// The slopes need this because they multiply local X and Y.
	const FQuat S = Twist.Inverse() * Quat;
	const double N = S.Z * S.Z + S.W * S.W;
	const double XTerm = S.X * S.Z + S.Y * S.W;
	const double YTerm = S.X * S.W - S.Y * S.Z;
	// Reduces to minus the tangent of the tilt about Y. At 45 degrees N is 0.854 and XTerm 0.354,
	// which gives a slope of -1. The Y slope is the plus tangent of the tilt about X.
	Result.Slope.X = float(2 * N) * float(-XTerm / (N * N - XTerm * XTerm));
	Result.Slope.Y = float(2 * N) * float(YTerm / (N * N - YTerm * YTerm));

	Result.ScaleZ = float(Combined.GetScale3D().Z);
	Result.OffsetZ = float(Combined.GetTranslation().Z);

	// Runs once slope, scale and offset are set but before HeightPadding is, because
	// TransformBounds adds that member to its result. For a box from 0 to 200 and a multiplier of
	// 0.1, the padding is 20 and the range -20 to 220.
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
		// Bit 0 of Corner picks the X side and bit 1 the Y side: corner 1 is max X with min Y.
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
			// The tilt shears heights and leaves XY alone. It uses the unscaled X and Y: X = 100,
			// slope 0.5, Z = 10, ScaleZ = 2 and OffsetZ = 5 give 125.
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
		// Undoes the forward steps in reverse: translation, then yaw, then scale. The result
		// encloses the turned corners, so a square of side 10 at a yaw of 45 degrees and unit
		// scale yields one of side 14.14.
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
	// Taken from absolute values, so a mirrored axis of scale -3 counts as 3.
	Result.MaxScale = float(CombinedScale.GetAbs().GetMax());

	// Uses the stamp transform alone, so the world transform's scale does not enter MaxDistance. A
	// box of 100 x 200 x 50 with a multiplier of 0.5 gives 25, or 10 if that is the maximum.
	const FVoxelBox StampBounds = LocalBounds.TransformBy(StampTransform);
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
	// Widening does not restore what Make rounded: a scale of 0.1 comes back as about 0.100000001,
	// and the slot's transform then no longer matches.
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
		: LocalBounds.TransformBy(Transform);
	// The constant is the largest finite float, so the test catches an infinite distance. Such a
	// box is returned without widening.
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
			// Reached when a negative distance shrinks an axis past its centre: 0 to 10 with -8
			// becomes 8 to 2, and both ends settle at 5.
			Result.Min[Axis] = Result.Max[Axis] = (Result.Min[Axis] + Result.Max[Axis]) / 2;
		}
	}
	return Result;
}

FVoxelBox FVoxelVolumeTransform::InverseTransformBounds(const FVoxelBox& WorldBounds) const
{
	// MaxDistance plays no part here, so this does not undo the widening of TransformBounds.
	return WorldBounds.InverseTransformBy(ToTransform());
}
