#include "Sculpt/VoxelSculptFlattenBounds.h"

FVoxelBox FVoxelSculptFlattenBounds::Get(const FVector& Center, const FVector& Normal, const float Radius, const float Height)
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

	const double Length = FMath::Abs(double(Height));
	const double Across = FMath::Abs(double(Radius));
	FVector Extent;
	for (int32 Index = 0; Index < 3; Index++)
	{
		const double Component = FMath::Abs(Axis[Index]);
		Extent[Index] = Component * Length + Across * FMath::Sqrt(FMath::Max(0.0, 1.0 - Component * Component));
	}
	return FVoxelBox(Center - Extent, Center + Extent);
}
