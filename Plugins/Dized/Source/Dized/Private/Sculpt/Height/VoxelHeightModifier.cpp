/*
 * Turns a world point into coordinates along AxisX and AxisY by inverting their 2x2 matrix;
 * parallel or zero axes give (0, 0).
 */
#include "Sculpt/Height/VoxelHeightModifier.h"

FVector2D FVoxelHeightSculptTransform2D::InverseTransformPoint(const FVector2D& World) const
{
	const FVector2D Local = World - Origin;
	const double Determinant = AxisX.X * AxisY.Y - AxisX.Y * AxisY.X;
	if (Determinant == 0.0)
	{
		return FVector2D(0, 0);
	}
	return FVector2D(
		(Local.X * AxisY.Y - Local.Y * AxisY.X) / Determinant,
		(AxisX.X * Local.Y - AxisX.Y * Local.X) / Determinant);
}
