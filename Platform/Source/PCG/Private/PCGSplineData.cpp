/*
 * Holds a spline as control points with a transform and writes it into a spline component. Points
 * stay in local space; the transform counts for the bounds, while ApplyTo leaves it out.
 */
#include "PCGSplineData.h"

void UPCGSplineData::Initialize(const TArray<FSplinePoint>& InSplinePoints, const bool bInClosedLoop, const FTransform& InTransform, TArray<PCGMetadataEntryKey> InEntryKeys)
{
	SplinePoints = InSplinePoints;
	bClosedLoop = bInClosedLoop;
	Transform = InTransform;
	EntryKeys.Reset();
	// Keys are kept only when there is one per point; otherwise the list stays empty.
	if (InEntryKeys.Num() == SplinePoints.Num())
	{
		EntryKeys = MoveTemp(InEntryKeys);
	}
	// Comes last because it reads the points and transform set above.
	Bounds = GetBounds();
}

int32 UPCGSplineData::GetNumSegments() const
{
	if (SplinePoints.Num() < 2)
	{
		return 0;
	}
	// A closed loop has one more segment, from last point to first: four points give 3 open, 4
	// closed.
	return bClosedLoop ? SplinePoints.Num() : SplinePoints.Num() - 1;
}

FBox UPCGSplineData::GetBounds() const
{
	FBox Result(ForceInit);
	for (const FSplinePoint& Point : SplinePoints)
	{
		Result += Transform.TransformPosition(Point.Position);
	}
	return Result;
}

void UPCGSplineData::ApplyTo(USplineComponent& Component) const
{
	Component.ClearSplinePoints(false);
	for (int32 Index = 0; Index < SplinePoints.Num(); Index++)
	{
		const FSplinePoint& Point = SplinePoints[Index];
		Component.AddSplinePoint(Point.Position, ESplineCoordinateSpace::Local, false);
		// Position, rotation and scale must share one key per point, or the curves would drift
		// apart.
		Component.SplineCurves.Position.Points[Index].InVal = Point.InputKey;
		Component.SplineCurves.Rotation.Points[Index].InVal = Point.InputKey;
		Component.SplineCurves.Scale.Points[Index].InVal = Point.InputKey;
		Component.SplineCurves.Rotation.Points[Index].OutVal = Point.Rotation.Quaternion();
		Component.SetScaleAtSplinePoint(Index, Point.Scale, false);
		if (Point.Type == ESplinePointType::CurveCustomTangent)
		{
			Component.SetTangentsAtSplinePoint(Index, Point.ArriveTangent, Point.LeaveTangent, ESplineCoordinateSpace::Local, false);
		}
		Component.SetSplinePointType(Index, Point.Type, false);
	}
	Component.SetClosedLoop(bClosedLoop, false);
	// The calls above pass false to put off their updates, so the spline is rebuilt once here.
	Component.UpdateSpline();
}
