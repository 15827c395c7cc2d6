#include "Sculpt/VoxelToolBrush.h"

float FVoxelToolBrush::GetWeight(const double Distance, const float Radius) const
{
	if (!(Radius > 0.f) || Distance >= Radius)
	{
		return 0.f;
	}
	const double Inner = double(Radius) * (1.0 - FMath::Clamp(double(Falloff), 0.0, 1.0));
	if (Distance <= Inner)
	{
		return 1.f;
	}
	const double Alpha = (double(Radius) - Distance) / (double(Radius) - Inner);
	return float(Alpha * Alpha * (3.0 - 2.0 * Alpha));
}
