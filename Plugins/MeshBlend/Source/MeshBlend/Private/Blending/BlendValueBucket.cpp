#include "Blending/BlendValueBucket.h"

bool FBlendValueBucket::GetCellOfBox(const FBox& Box, FIntPoint& OutCell)
{
	// The scale is the single-precision 0.00005 widened, and the floor the fast float floor, as
	// the cells have always been keyed.
	const double Scale = double(0.00005f);
	const FVector Center = (Box.Min + Box.Max) / 2.0;
	// std::floor by truncation, which costs less without SSE4; from 2^30 on (and for NaN) the
	// value is its own floor.
	const auto Floor = [](const float Value)
	{
		if (!(FMath::Abs(Value) < 1073741824.f))
		{
			return Value;
		}
		const int32 Truncated = int32(Value);
		return float(Truncated - int32(float(Truncated) > Value));
	};
	const float CellX = Floor(float(Center.X * Scale));
	const float CellY = Floor(float(Center.Y * Scale));
	// Beyond the grid's reach (2e10 units) the box is loose rather than an integer overflow.
	constexpr float MaxCell = float(MaxGridCell);
	if (!(FMath::Abs(CellX) <= MaxCell && FMath::Abs(CellY) <= MaxCell))
	{
		OutCell = FIntPoint(0, 0);
		return false;
	}
	OutCell = FIntPoint(int32(CellX), int32(CellY));
	FVector2D CellMin;
	FVector2D CellMax;
	GetCellBounds(OutCell, CellMin, CellMax);
	return Box.Min.X > CellMin.X && Box.Max.X < CellMax.X && Box.Min.Y > CellMin.Y && Box.Max.Y < CellMax.Y;
}

void FBlendValueBucket::GetCellBounds(const FIntPoint& Cell, FVector2D& OutMin, FVector2D& OutMax)
{
	const double HalfSize = CellSize / 2.0;
	// The centre is computed in single precision, then widened.
	const double CenterX = double(float(Cell.X) * float(CellSize) + float(HalfSize));
	const double CenterY = double(float(Cell.Y) * float(CellSize) + float(HalfSize));
	OutMin = FVector2D(CenterX - HalfSize, CenterY - HalfSize);
	OutMax = FVector2D(CenterX + HalfSize, CenterY + HalfSize);
}
