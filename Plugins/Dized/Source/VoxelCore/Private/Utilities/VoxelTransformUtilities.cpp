/*
 * Converts transforms between matrix, 3D, 2D double and 2D float forms.
 */
#include "Utilities/VoxelTransformUtilities.h"

namespace FVoxelUtilities
{
	FTransform MakeTransform(const FMatrix& Matrix)
	{
		return FTransform(Matrix);
	}

	FTransform2d MakeTransform2d(const FTransform& Transform)
	{
		FQuat Swing;
		FQuat Twist;
		Transform.GetRotation().ToSwingTwist(FVector(0, 0, 1), Swing, Twist);

		// Keeps only the turn about Z. Scale applies before rotation: yaw 90 with scale (2, 3)
		// gives the rows (0, 2) and (-3, 0).
		const double Angle = Twist.Rotator().Yaw * 0.017453292519943295;
		const double S = FMath::Sin(Angle);
		const double C = FMath::Cos(Angle);
		const FVector Scale = Transform.GetScale3D();
		const FVector Translation = Transform.GetTranslation();
		return FTransform2d(
			FMatrix2x2(C * Scale.X, S * Scale.X, -S * Scale.Y, C * Scale.Y),
			FVector2D(Translation.X, Translation.Y));
	}

	FTransform2f MakeTransform2f(const FTransform2d& Transform)
	{
		return FTransform2f(Transform);
	}
}
