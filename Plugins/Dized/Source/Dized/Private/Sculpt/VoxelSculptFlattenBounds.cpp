#include "Sculpt/VoxelSculptFlattenBounds.h"

FVoxelBox FVoxelSculptFlattenBounds::Get(const FVector& Center, const FVector& Normal, const float Radius, const float Height, const float Falloff)
{
	// The shape's own normalisation: exactly unit stays, a near-zero vector has no direction.
	FVector Axis = Normal;
	const double SquaredLength = Axis.SizeSquared();
	if (SquaredLength != 1.0)
	{
		Axis = SquaredLength < 1e-8 ? FVector::ZeroVector : Axis / FMath::Sqrt(SquaredLength);
	}
	if (Axis.IsZero())
	{
		Axis = FVector(0, 0, 1);
	}

	// The shape's own split of the radius into a straight side and a rounded rim, in floats.
	const float Inner = (1.f - Falloff) * Radius;
	const float Rim = Radius * Falloff;
	const double Across = FMath::Max(FMath::Abs(double(Inner)) + FMath::Abs(double(Rim)), FMath::Abs(double(Radius)));
	const double Along = FMath::Abs(double(Height)) + FMath::Abs(double(Rim));
	FVector Extent;
	for (int32 Index = 0; Index < 3; Index++)
	{
		const double Component = FMath::Abs(Axis[Index]);
		Extent[Index] = Component * Along + Across * FMath::Sqrt(FMath::Max(0.0, 1.0 - Component * Component));
	}
	return FVoxelBox(Center - Extent, Center + Extent);
}
