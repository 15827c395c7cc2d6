/*
 * Draws random directions within a circular or elliptical cone around Dir. Both overloads choose a
 * turn around the axis and a tilt away from it, then build the vector in a basis whose X axis
 * follows Dir.
 */
#include "Math/RandomStream.h"
#include "Math/RotationMatrix.h"

FVector FRandomStream::VRandCone(const FVector& Dir, float ConeHalfAngleRad) const
{
	// Returns before drawing, so a closed cone does not advance the stream.
	if (ConeHalfAngleRad <= 0.f)
	{
		return Dir.GetSafeNormal();
	}

	// A uniform point on the spherical cap: cos(angle) uniform in [cos(half angle), 1].
	const double RandU = FRand();
	// Drawn in its own statement after RandU, which fixes the order; swapping the two changes the
	// results for a given seed.
	const double RandV = FRand();
	const double Theta = 2.0 * UE_DOUBLE_PI * RandU;
	const double CosPhi = 1.0 - RandV * (1.0 - FMath::Cos(double(ConeHalfAngleRad)));
	// Rounding can leave the difference slightly negative, and its square root would be NaN.
	const double SinPhi = FMath::Sqrt(FMath::Max(0.0, 1.0 - CosPhi * CosPhi));

	const FMatrix DirMat = FRotationMatrix::MakeFromX(Dir);
	const FVector X = DirMat.GetScaledAxis(EAxis::X);
	const FVector Y = DirMat.GetScaledAxis(EAxis::Y);
	const FVector Z = DirMat.GetScaledAxis(EAxis::Z);
	return (X * CosPhi + Y * (SinPhi * FMath::Cos(Theta)) + Z * (SinPhi * FMath::Sin(Theta))).GetSafeNormal();
}

FVector FRandomStream::VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad) const
{
	if (VerticalConeHalfAngleRad <= 0.f || HorizontalConeHalfAngleRad <= 0.f)
	{
		return Dir.GetSafeNormal();
	}

	// An elliptical cone: pick a direction around the axis, then an angle within the ellipse's radius there.
	const double Theta = 2.0 * UE_DOUBLE_PI * FRand();
	const double CosTheta = FMath::Cos(Theta);
	const double SinTheta = FMath::Sin(Theta);
	const double H = double(HorizontalConeHalfAngleRad);
	const double V = double(VerticalConeHalfAngleRad);
	// The polar radius of an ellipse: Theta 0 gives H, along the basis Y axis, and a quarter turn
	// gives V, along Z.
	const double MaxAngle = (H * V) / FMath::Sqrt(FMath::Square(V * CosTheta) + FMath::Square(H * SinTheta));
	const double CosPhi = 1.0 - double(FRand()) * (1.0 - FMath::Cos(MaxAngle));
	const double SinPhi = FMath::Sqrt(FMath::Max(0.0, 1.0 - CosPhi * CosPhi));

	const FMatrix DirMat = FRotationMatrix::MakeFromX(Dir);
	const FVector X = DirMat.GetScaledAxis(EAxis::X);
	const FVector Y = DirMat.GetScaledAxis(EAxis::Y);
	const FVector Z = DirMat.GetScaledAxis(EAxis::Z);
	return (X * CosPhi + Y * (SinPhi * CosTheta) + Z * (SinPhi * SinTheta)).GetSafeNormal();
}
